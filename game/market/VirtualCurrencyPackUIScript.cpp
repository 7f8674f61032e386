/*
 * Turns a press on a market entry into a purchase: the pack is looked up by PackName, checked for
 * affordability and bought, and the success message follows once the store raises its purchase
 * event. The purchased_ connection spans the two steps and is dropped as soon as the first event
 * arrives.
 */
#include "game/market/VirtualCurrencyPackUIScript.h"

#include "game/market/MarketMessages.h"
#include "game/ui/DialogsUI.h"
#include "modules/store/Events.h"
#include "modules/store/StoreManager.h"
#include "modules/store/VirtualCurrencyPack.h"
#include "platform/Log.h"

void VirtualCurrencyPackUIScript::Awake() {
    if (auto* button = Button.Get()) button->OnClick.Add([this] { OnClick(); }, *this);
}

void VirtualCurrencyPackUIScript::OnClick() {
    // The cast gives null both for an unknown name and for an item that is not a virtual currency
    // pack.
    VCP = dynamic_cast<Tovaro::Store::VirtualCurrencyPack*>(
        Tovaro::Store::StoreManager::GetPurchaseableVirtualItem(PackName));
    if (!VCP) {
        platform::Log::Error("Market: \"{}\" is not a pack", PackName);
        return;
    }
    if (!VCP->CanBuy()) {
        if (auto* info = MarketMessages::Info()) info->SetText("لا يمكنك إتمام العملية, لأنه ليس لديك رصيد كافي").Show();
        return;
    }
    purchased_.Disconnect();
    // Connected before Buy, so that an event raised inside that call still reaches the handler.
    purchased_ = Tovaro::Store::Events::OnItemPurchased.Add(
        [this](Tovaro::Store::PurchaseableVirtualItem& item) { OnItemPurchased(item); }, *this);
    VCP->Buy();
}

void VirtualCurrencyPackUIScript::OnItemPurchased(Tovaro::Store::PurchaseableVirtualItem&) {
    purchased_.Disconnect();
    if (VCP) MarketMessages::ShowPurchaseSucceeded(VCP->Amount);
}
