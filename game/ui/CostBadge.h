#pragma once
// The small pill on a button's corner that says what pressing it takes: a coin and a
// price paid from a wallet, or how many free uses are left. Greyed out when the price is
// more than the balance or nothing is left; it follows the wallet's balance by itself and
// tells its owner when that turns it on or off (the owner decides the button's state).
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Inspectable.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tovaro::Store {
class InventoryItem;
}

class CostBadge : public engine::Component, public engine::Inspectable {
public:
    engine::Handle<engine::ui::Image> Background;
    engine::Handle<engine::ui::Image> Coin;
    engine::Handle<engine::ui::Text> Amount;

    // A price in the wallet's currency (the coin shows): affordable while the balance covers it.
    void ShowPrice(int32_t price, Tovaro::Store::InventoryItem* wallet);
    // Free uses left (no coin): affordable while one is left.
    void ShowRemaining(int count);
    bool Affordable() const { return affordable_; }
    // Why a tap on the greyed-out button does nothing, when the badge is the reason.
    std::string WhyNotAffordable() const;
    // Raised when Affordable changes.
    engine::Event<bool> OnAffordableChanged;

    // A badge at the top left corner of a button made by Widgets (the icon sits on the right).
    static CostBadge& Attach(engine::ui::Button& button);

    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void OnDestroy() override { wallet_.Disconnect(); }

private:
    void Refresh();
    void SetAffordable(bool on);

    int32_t price_ = 0;
    int remaining_ = 0;
    bool priced_ = false;
    bool affordable_ = true;
    Tovaro::Store::InventoryItem* walletItem_ = nullptr;
    engine::ScopedConnection wallet_;
};
