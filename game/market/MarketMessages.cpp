/*
 * Looks the shared dialogs and objects up afresh on each call and holds no state; callers have to
 * check the returned pointers for null.
 */
#include "game/market/MarketMessages.h"

#include <string>

#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/DialogsUI.h"
#include "modules/store/StoreManager.h"

DialogInfoUI* MarketMessages::Info() {
    auto* dialogs = DialogsUI::Instance.Get();
    return dialogs ? &dialogs->GetInfoDialog() : nullptr;
}

DialogConfirmUI* MarketMessages::Confirm() {
    auto* dialogs = DialogsUI::Instance.Get();
    return dialogs ? &dialogs->GetConfirmDialog() : nullptr;
}

Tovaro::Store::InventoryItem* MarketMessages::Golds() {
    return PermanentObjects::Golds();
}

void MarketMessages::ShowPurchaseSucceeded(int32_t amount) {
    // Only the message is skipped when there is no dialog; the balance is not touched here.
    if (auto* info = Info())
        info->SetTitle("تمت العملية")
            .SetText("تمت عملية الشراء بنجاح, تم إضافة " + std::to_string(amount) + " دينار إلى رصيدك")
            .Show();
}

void MarketMessages::GoHome() {
    if (auto* objects = PermanentObjects::Instance.Get())
        objects->GoToMainScene();
    else
        SceneLoader::GoToMainScene();
}
