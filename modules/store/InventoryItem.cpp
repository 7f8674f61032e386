/*
 * Keeps a stored balance and announces its changes. SetBalance, Increase and Decrease meet in
 * SetBalanceWide, which checks the range, saves, and only then raises the events, so listeners
 * read the new balance.
 */
#include "modules/store/InventoryItem.h"

#include <limits>

#include "modules/store/Events.h"
#include "modules/store/StoreManager.h"
#include "platform/Log.h"

namespace Tovaro::Store {

InventoryItem::InventoryItem(std::string Name) : StorageItem(std::move(Name)) {
    StoreManager::AddInventoryItem(*this);
}

InventoryItem::~InventoryItem() { StoreManager::ForgetInventoryItem(*this); }

int32_t InventoryItem::GetBalance() { return StorageItem.Get(); }

void InventoryItem::SetBalance(int32_t val) { SetBalanceWide(val); }

// Adding 1 to 2147483647 gives 2147483648 in 64 bits, which is refused and leaves the balance as
// it was.
void InventoryItem::Increase(int32_t val) { SetBalanceWide(int64_t{GetBalance()} + val); }

void InventoryItem::Decrease(int32_t val) { SetBalanceWide(int64_t{GetBalance()} - val); }

void InventoryItem::SetBalanceWide(int64_t val) {
    if (val < 0 || val > std::numeric_limits<int32_t>::max()) {
        platform::Log::Warning("Tried to set the balance to `{}` which is not allowed", val);
        return;
    }
    const int32_t old = GetBalance();
    StorageItem.Set(static_cast<int32_t>(val));
    StorageItem.Save();
    // The signed change: going from 5 to 3 reports -2. Setting the same value still saves and
    // raises both events, with 0.
    const auto amount = static_cast<int32_t>(val - old);
    Events::InvokeBalanceChanged(*this, amount);
    OnBalanceChanged.Invoke(*this, amount);
}

const std::string& InventoryItem::GetName() const { return StorageItem.GetName(); }

bool InventoryItem::IsPreviouslyStored() const { return StorageItem.IsPreviouslyStored(); }

PurchaseableVirtualItem* InventoryItem::GetPurchaseableVirtualItem() const {
    return StoreManager::GetPurchaseableVirtualItem(GetName());
}

}  // namespace Tovaro::Store
