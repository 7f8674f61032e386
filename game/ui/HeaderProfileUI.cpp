#include "game/ui/HeaderProfileUI.h"

#include <string>

void HeaderProfileUI::RefreshCurrentCastleNumber() {
    if (!CurrentCastleNumber) return;
    if (auto* t = CurrentCastle.Get()) t->SetText(std::to_string(CurrentCastleNumber()));
}
