/*
 * Builds the badge's pill, coin and number on a button and keeps them in step with one of two
 * modes, a price or a count. ShowPrice and ShowRemaining switch the mode and its source, then
 * Refresh redraws everything from the stored state and passes the verdict to SetAffordable, which
 * raises the event on a change. In price mode each balance change of the wallet runs Refresh
 * again.
 */
#include "game/ui/CostBadge.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/ArabicCount.h"
#include "game/ui/Icons.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"
#include "modules/store/InventoryItem.h"

namespace ui = engine::ui;

namespace {

constexpr float kHeight = 36;
constexpr float kCoin = 24;

}  // namespace

CostBadge& CostBadge::Attach(ui::Button& button) {
    auto& pill = Widgets::Panel(button.Owner(), button.Owner().Name() + "Badge", palette::Money, kHeight / 2);
    pill.GetComponent<ui::RectTransform>()->Place({0, 1}, {44, kHeight}, {-6, 10});
    auto& image = *pill.GetComponent<ui::Image>();
    // Keeps the pill's own image from catching taps meant for the button under it.
    image.SetRaycastTarget(false);
    auto& coin = Widgets::IconImage(pill, pill.Name() + "Coin", Icon::Coin, {1, 0.5f}, kCoin, {-4, 0});
    coin.Owner().GetComponent<ui::RectTransform>()->SetPivot({1, 0.5f});
    auto& amount = Widgets::Label(pill, pill.Name() + "Amount", "", ui::style::kFontSmall, palette::TextOnLight);
    amount.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    auto& badge = pill.AddComponent<CostBadge>();
    badge.Background = engine::Handle<ui::Image>(&image);
    badge.Coin = engine::Handle<ui::Image>(&coin);
    badge.Amount = engine::Handle<ui::Text>(&amount);
    // With no price and no uses set yet, this leaves a new badge greyed at "0" and not affordable.
    // An owner that listens afterwards hears nothing if its first price is out of reach, so it
    // should read Affordable itself.
    badge.Refresh();
    return badge;
}

void CostBadge::ShowPrice(int32_t price, Tovaro::Store::InventoryItem* wallet) {
    priced_ = true;
    price_ = price;
    walletItem_ = wallet;
    // Dropped even when the new wallet is null, or the old wallet's changes would go on refreshing
    // this badge. The wallet is kept as a bare pointer and must stay alive while the badge shows
    // its price.
    wallet_.Disconnect();
    if (wallet) wallet_ = wallet->OnBalanceChanged.Add([this](Tovaro::Store::InventoryItem&, int32_t) { Refresh(); });
    Refresh();
}

void CostBadge::ShowRemaining(int count) {
    priced_ = false;
    remaining_ = count;
    walletItem_ = nullptr;
    wallet_.Disconnect();
    Refresh();
}

void CostBadge::Refresh() {
    // A balance equal to the price is enough; a price without a wallet is never affordable, even a
    // price of 0.
    const bool on = priced_ ? walletItem_ && walletItem_->GetBalance() >= price_ : remaining_ > 0;
    if (auto* coin = Coin.Get()) coin->Owner().SetActive(priced_);
    // Round for a count, longer with the coin beside a price.
    if (auto* rect = GetComponent<ui::RectTransform>()) rect->SetSizeDelta({priced_ ? 80.0f : 44.0f, kHeight});
    if (auto* amount = Amount.Get()) {
        amount->SetText(std::to_string(priced_ ? price_ : remaining_));
        // Beside the coin with a price, across the pill with a count.
        if (auto* rect = amount->GetComponent<ui::RectTransform>()) rect->Stretch(4, 0, priced_ ? kCoin + 6 : 4, 0);
    }
    if (auto* background = Background.Get()) background->SetColor(on ? palette::Money : palette::Cancel);
    SetAffordable(on);
}

void CostBadge::SetAffordable(bool on) {
    if (on == affordable_) return;
    // Stored before the event, so a handler that asks Affordable or WhyNotAffordable gets the new
    // state.
    affordable_ = on;
    OnAffordableChanged(on);
}

std::string CostBadge::WhyNotAffordable() const {
    if (affordable_) return {};
    if (!priced_) return "لم يبق منها شيء";
    const int32_t balance = walletItem_ ? walletItem_->GetBalance() : 0;
    // The shortfall, not the price: a price of 10 with a balance of 7 names 3 dinars. A missing
    // wallet counts as a balance of 0.
    return "رصيدك لا يكفي، ينقصك " + ArabicCount::Dinars(price_ - balance);
}

std::optional<platform::Json> CostBadge::Field(std::string_view name) const {
    if (name == "affordable") return platform::Json(affordable_);
    if (name == "price") return priced_ ? platform::Json(price_) : platform::Json(nullptr);
    if (name == "remaining") return priced_ ? platform::Json(nullptr) : platform::Json(remaining_);
    return std::nullopt;
}
