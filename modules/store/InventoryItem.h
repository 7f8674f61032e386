#pragma once
// The balance of one named thing, kept in an int storage item under the thing's name so
// that it persists and goes to the cloud save with every change.
#include <cstdint>
#include <string>

#include "modules/storage/IntStorageItem.h"
#include "modules/store/StoreDelegates.h"

namespace Tovaro::Store {

class InventoryItem {
public:
    explicit InventoryItem(std::string Name);
    ~InventoryItem();
    InventoryItem(const InventoryItem&) = delete;
    InventoryItem& operator=(const InventoryItem&) = delete;

    Storage::IntStorageItem StorageItem;
    // Hears only this item's changes, after the store-wide listeners.
    BalanceChanged OnBalanceChanged;

    int32_t GetBalance();
    // A negative balance is refused whole with a warning; nothing changes then.
    void SetBalance(int32_t val);
    void Increase(int32_t val = 1);
    void Decrease(int32_t val = 1);

    const std::string& GetName() const;
    bool IsPreviouslyStored() const;
    PurchaseableVirtualItem* GetPurchaseableVirtualItem() const;

private:
    // Sums are formed wide so that a balance leaving the int range is refused like a
    // negative one rather than wrapping around.
    void SetBalanceWide(int64_t val);
};

}  // namespace Tovaro::Store
