/*
 * Buys the pack named by PackName and waits for the purchaser's answer. OnClick looks the pack up,
 * subscribes to the purchaser's shared events, shows the veil and then buys; OnPurchaseSuccess and
 * OnPurchaseError undo the subscriptions and the veil before they report. No gold is added here:
 * the success message only names the amount.
 */
#include "game/market/MarketVirtualCurrencyPackUIScript.h"

#include "game/market/MarketMessages.h"
#include "game/shell/PermanentObjects.h"
#include "game/ui/DialogsUI.h"
#include "modules/store/ItemMarketPrice.h"
#include "modules/store/StoreManager.h"
#include "modules/store/VirtualCurrencyPack.h"
#include "platform/Log.h"

using Tovaro::IAP::TovaroIAPurchaser;
using platform::Log;

void MarketVirtualCurrencyPackUIScript::Awake() {
    if (auto* button = Button.Get()) button->OnClick.Add([this] { OnClick(); }, *this);
}

void MarketVirtualCurrencyPackUIScript::OnClick() {
    // An unknown name and an item of another type both end as null here, so one check below covers
    // them and a pack without a market price.
    VCP = dynamic_cast<Tovaro::Store::VirtualCurrencyPack*>(
        Tovaro::Store::StoreManager::GetPurchaseableVirtualItem(PackName));
    Tovaro::Store::ItemMarketPrice* price = VCP ? VCP->GetMarketItemPrice() : nullptr;
    if (price == nullptr) {
        Log::Error("Market: \"{}\" is not a pack with a market price", PackName);
        return;
    }
    // Starts each try with no listener from an earlier one, so an answer is handled once.
    StopListening();
    succeeded_ = TovaroIAPurchaser::OnItemPurchaseSucceeded.Add(
        [this](Tovaro::IAP::TovaroIAPProduct& product) { OnPurchaseSuccess(product); }, *this);
    failed_ = TovaroIAPurchaser::OnItemPurchaseFailed.Add(
        [this](Tovaro::IAP::TovaroIAPProduct* product, Tovaro::IAP::IAItemPurchaseFailureReason reason) {
            OnPurchaseError(product, reason);
        },
        *this);
    // The store answers later; the veil keeps a second tap from starting a second buy.
    PermanentObjects::ShowLoading();
    // Comes last, so that the listeners are in place however soon the answer arrives.
    VCP->Buy(*price);
}

void MarketVirtualCurrencyPackUIScript::StopListening() {
    succeeded_.Disconnect();
    failed_.Disconnect();
}

void MarketVirtualCurrencyPackUIScript::OnPurchaseSuccess(Tovaro::IAP::TovaroIAPProduct& product) {
    // Another pack's purchase (one delivered again after a restart) is not this answer.
    Tovaro::Store::ItemMarketPrice* price = VCP ? VCP->GetMarketItemPrice() : nullptr;
    // Returns before anything is undone: the veil and the listeners stay for this pack's own
    // answer. Without a price there is no name to compare, and the success is accepted.
    if (price != nullptr && product.Name != price->Name) return;
    StopListening();
    PermanentObjects::HideLoading();
    if (VCP) MarketMessages::ShowPurchaseSucceeded(VCP->Amount);
}

void MarketVirtualCurrencyPackUIScript::OnPurchaseError(Tovaro::IAP::TovaroIAPProduct*,
                                                        Tovaro::IAP::IAItemPurchaseFailureReason reason) {
    StopListening();
    PermanentObjects::HideLoading();
    Log::Info("Market: the purchase of \"{}\" failed: {}", PackName, Tovaro::IAP::ToString(reason));
    auto* confirm = MarketMessages::Confirm();
    if (!confirm) return;
    // The dialog's callback can outlive this entry; the handle then gives null and the button does
    // nothing.
    engine::Handle<MarketVirtualCurrencyPackUIScript> self(this);
    confirm->SetText("حدث خلل أثناء شراء الباقة, يرجى المحاولة في وقت لاحق")
        .SetGreenButtonText("أعد المحاولة")
        .GreenButtonOnClick([self] {
            if (auto* entry = self.Get()) entry->OnClick();
        })
        .Show();
}
