/*
 * Runs a catalogue item's purchases: checks its prices, has one of them paid and raises the item's
 * balance once that price reports payment. Buy settles on a price and goes through BuyWith, which
 * puts a completion on the price's OnConsume before consuming it; the price then calls back into
 * Paid, which takes the completion off and calls Purchase. An item without prices goes straight to
 * Purchase. A market payment reported by DeliverMarketPurchase joins the same path. completions_
 * has at most one entry per price and points at objects owned by prices_, so both lists must be
 * cleared together.
 */
#include "modules/store/PurchaseableVirtualItem.h"

#include <algorithm>

#include "modules/store/Category.h"
#include "modules/store/Events.h"
#include "modules/store/ItemMarketPrice.h"
#include "modules/store/ItemVirtualPrice.h"
#include "modules/store/StoreManager.h"
#include "modules/store/VirtualCurrency.h"
#include "platform/Log.h"

namespace Tovaro::Store {

// Name is declared before Inventory in the class, so it is already built when Inventory takes it.
// The registry stores the item's address.
PurchaseableVirtualItem::PurchaseableVirtualItem(std::string name) : Name(std::move(name)), Inventory(Name) {
    StoreManager::AddPurchaseableVirtualItem(*this);
}

// Name is still alive while this body runs, and the registries need it to find the entry.
PurchaseableVirtualItem::~PurchaseableVirtualItem() { StoreManager::ForgetPurchaseableVirtualItem(*this); }

// An item without prices can be had for nothing. With prices of 100 gold and 5 diamonds and a
// balance of 100 gold and no diamonds, Or answers true and And answers false.
bool PurchaseableVirtualItem::CanBuy() {
    if (prices_.empty()) return true;
    if (PricesConnection == PricesConnectionType::And)
        return std::all_of(prices_.begin(), prices_.end(), [](auto& p) { return p->CanConsume(); });
    return std::any_of(prices_.begin(), prices_.end(), [](auto& p) { return p->CanConsume(); });
}

bool PurchaseableVirtualItem::CanBuy(VirtualCurrency& currency) {
    if (prices_.empty()) return true;
    // A virtual price goes by its currency's name, which is why the currency's name finds it.
    ItemPrice* price = GetPrice(currency.GetName());
    return price != nullptr && price->CanConsume();
}

void PurchaseableVirtualItem::BuyWith(ItemPrice& price, std::function<void(ItemPrice&)> completion) {
    if (!price.CanConsume()) return;
    auto it = std::find_if(completions_.begin(), completions_.end(), [&](auto& c) { return c.first == &price; });
    // A connected entry belongs to an earlier attempt that has not been paid yet. It is kept and
    // the new completion dropped, so two attempts followed by one payment give one purchase.
    if (it == completions_.end() || !it->second.Connected()) {
        engine::Connection conn = price.OnConsume.Add(std::move(completion));
        if (it == completions_.end())
            completions_.emplace_back(&price, conn);
        else
            it->second = conn;
    }
    // Comes after the registration because a virtual price raises OnConsume inside this very call.
    price.Consume();
}

void PurchaseableVirtualItem::TakeOffCompletion(ItemPrice& price) {
    auto it = std::find_if(completions_.begin(), completions_.end(), [&](auto& c) { return c.first == &price; });
    if (it == completions_.end()) return;
    // Disconnect before erasing: the price's event would otherwise still hold the completion, and
    // the next BuyWith would add a second one.
    it->second.Disconnect();
    completions_.erase(it);
}

void PurchaseableVirtualItem::Buy(ItemPrice& price) {
    BuyWith(price, [this](ItemPrice& paid) { Paid(paid); });
}

void PurchaseableVirtualItem::Paid(ItemPrice& price) {
    // Taken off before Purchase, so a purchase listener that buys again with this price gets a
    // registration of its own.
    TakeOffCompletion(price);
    Purchase(1);
}

void PurchaseableVirtualItem::DeliverMarketPurchase() {
    ItemMarketPrice* price = GetMarketItemPrice();
    if (price == nullptr) {
        platform::Log::Warning("`{}` has no market price to deliver a purchase for", Name);
        return;
    }
    // A waiting buy has to finish through its own completion, whichever one BuyWith was given.
    // Raising OnConsume does that, and returning afterwards keeps Paid from delivering the same
    // payment twice.
    auto waiting = std::find_if(completions_.begin(), completions_.end(),
                                [&](auto& c) { return c.first == price && c.second.Connected(); });
    if (waiting != completions_.end()) {
        price->InvokeOnConsume();
        return;
    }
    platform::Log::Info("`{}`: a purchase started before is paid now", Name);
    Paid(*price);
}

void PurchaseableVirtualItem::Buy() {
    if (!CanBuy()) {
        platform::Log::Warning("Cann't Buy {}", Name);
        return;
    }
    if (prices_.empty()) {
        Purchase(1);
        return;
    }
    // A single price needs no choice. With two or more nothing is bought here, whatever
    // PricesConnection says, and the caller has to name the price, its type or its currency.
    if (prices_.size() == 1) {
        Buy(*prices_.front());
        return;
    }
    platform::Log::Warning("`{}` is purchasable with {} price option, but you have not selected the one you wish to buy with",
                           Name, prices_.size());
}

void PurchaseableVirtualItem::Buy(TransactionType type) {
    std::vector<ItemPrice*> ofType;
    for (auto& p : prices_)
        if (p->GetTransactionType() == type) ofType.push_back(p.get());
    // The type alone decides only when exactly one price has it. An item priced in both gold and
    // diamonds has two virtual prices, so the currency must be given instead.
    if (ofType.size() == 1) {
        Buy(*ofType.front());
    } else if (ofType.size() > 1) {
        platform::Log::Warning("`{}` is purchasable with {} option of type `{}`, you must buy items using Currencies in this case",
                               Name, ofType.size(), Store::ToString(type));
    } else {
        platform::Log::Warning("Tried to buy `{}` with {} which is not available",
                               Name, Store::ToString(type));
    }
}

void PurchaseableVirtualItem::Buy(VirtualCurrency& currency) {
    if (!CanBuy(currency)) return;
    for (auto& p : prices_) {
        auto* vp = dynamic_cast<ItemVirtualPrice*>(p.get());
        // Compares the currency object itself, while CanBuy above went by name.
        if (vp != nullptr && &vp->Currency() == &currency) {
            Buy(*vp);
            return;
        }
    }
    platform::Log::Warning("Tried to buy with currency ({}) that is not listed at {}",
                           currency.GetName(), Name);
}

PurchaseableVirtualItem& PurchaseableVirtualItem::Give() {
    Inventory.Increase(1);
    return *this;
}

PurchaseableVirtualItem& PurchaseableVirtualItem::SetCategory(Category* category) {
    // Leaves the old category before joining the new one, so the item is not listed in both.
    // Passing null only leaves.
    if (category_ != nullptr) category_->RemovePurchaseableVirtualItem(*this);
    category_ = category;
    if (category_ != nullptr) category_->AddPurchaseableVirtualItem(*this);
    return *this;
}

// Takes ownership even when it refuses: a rejected price is destroyed on return, so the caller
// must not keep a pointer to it.
PurchaseableVirtualItem* PurchaseableVirtualItem::AddPrice(std::unique_ptr<ItemPrice> Price) {
    if (!Price) return nullptr;
    const std::string alreadyAdded =
        "`" + Price->ToString() + "` price is already added to PurchaseableVirtualItem.`" + ToString() + "` prices";
    if (GetPrice(Price->GetName()) != nullptr) {
        platform::Log::Warning(alreadyAdded);
        return nullptr;
    }
    auto* newVirtual = dynamic_cast<ItemVirtualPrice*>(Price.get());
    for (auto& p : prices_) {
        // Checked apart from the name, since two market prices may carry different names. One
        // market price per item is what lets GetMarketItemPrice return the first it finds.
        if (Price->GetTransactionType() == TransactionType::Market &&
            p->GetTransactionType() == TransactionType::Market) {
            platform::Log::Warning("PurchaseableVirtualItem.`{}` already have Market price", Name);
            return nullptr;
        }
        auto* oldVirtual = dynamic_cast<ItemVirtualPrice*>(p.get());
        if (newVirtual != nullptr && oldVirtual != nullptr && &oldVirtual->Currency() == &newVirtual->Currency()) {
            platform::Log::Warning(alreadyAdded);
            return nullptr;
        }
    }
    // Reached only once the price is accepted, so a refused market price does not put the item on
    // the market list.
    if (Price->GetTransactionType() == TransactionType::Market) StoreManager::AddMarketItem(*this);
    prices_.push_back(std::move(Price));
    return this;
}

// Names the market price after the item. Like the other overloads that return a reference, it
// answers the item even when the price was refused; only the log tells.
PurchaseableVirtualItem& PurchaseableVirtualItem::AddPrice(float Price) {
    AddPrice(std::make_unique<ItemMarketPrice>(Name, Price));
    return *this;
}

PurchaseableVirtualItem& PurchaseableVirtualItem::AddPrice(std::string name, float Price) {
    AddPrice(std::make_unique<ItemMarketPrice>(std::move(name), Price));
    return *this;
}

PurchaseableVirtualItem& PurchaseableVirtualItem::AddPrice(VirtualCurrency& Currency, int32_t Price) {
    AddPrice(std::make_unique<ItemVirtualPrice>(Currency, Price));
    return *this;
}

void PurchaseableVirtualItem::ResetPricesList() {
    // The registrations die with their prices.
    for (auto& c : completions_) c.second.Disconnect();
    // The entries are keyed by price address. One left behind could match a later price allocated
    // at the same place.
    completions_.clear();
    prices_.clear();
}

// The pointers stay owned by the item and end with ResetPricesList or the item itself.
std::vector<ItemPrice*> PurchaseableVirtualItem::GetPricesList() const {
    std::vector<ItemPrice*> out;
    for (auto& p : prices_) out.push_back(p.get());
    return out;
}

ItemPrice* PurchaseableVirtualItem::GetPrice(std::string_view name) const {
    for (auto& p : prices_)
        if (p->GetName() == name) return p.get();
    return nullptr;
}

ItemMarketPrice* PurchaseableVirtualItem::GetMarketItemPrice() const {
    for (auto& p : prices_)
        if (auto* mp = dynamic_cast<ItemMarketPrice*>(p.get())) return mp;
    return nullptr;
}

ItemVirtualPrice* PurchaseableVirtualItem::GetVitualCurrencyItemPrice() const {
    for (auto& p : prices_)
        if (auto* vp = dynamic_cast<ItemVirtualPrice*>(p.get())) return vp;
    return nullptr;
}

PurchaseableVirtualItem& PurchaseableVirtualItem::SetPricesConnectionType(PricesConnectionType Type) {
    PricesConnection = Type;
    return *this;
}

bool PurchaseableVirtualItem::Take() {
    if (Inventory.GetBalance() < 2) return false;
    Inventory.Decrease(1);
    return true;
}

void PurchaseableVirtualItem::Purchase(int32_t amount) {
    // Connected before the increase, because the notification is raised by the balance change
    // itself. The listeners of InvokeItemPurchased thus run once the balance has changed.
    engine::Connection once = Inventory.OnBalanceChanged.AddOnce([this](InventoryItem&, int32_t) { InvokeItemPurchased(); });
    Inventory.Increase(amount);
    // A refused change raises nothing; the listener must not wait for a later, unrelated one.
    once.Disconnect();
}

// Goes from the widest audience to the narrowest and then to the category, if there is one.
void PurchaseableVirtualItem::InvokeItemPurchased() {
    Events::OnItemPurchased.Invoke(*this);
    OnItemPurchased.Invoke(*this);
    if (category_ != nullptr) category_->InvokeItemPurchased(*this);
}

}  // namespace Tovaro::Store
