/*
 * Writes the given number as decimal text into its label.
 */
#include "game/ui/HeaderProfileUI.h"

#include <string>

void HeaderProfileUI::RefreshCurrentCastleNumber(int number) {
    if (auto* t = CurrentCastle.Get()) t->SetText(std::to_string(number));
}
