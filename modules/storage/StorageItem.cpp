/*
 * Ties an item's lifetime to the manager's registry and passes its saves on to the change stack of
 * its type. Clearing CheckedInLocalStorage is what sends the next read back to the store.
 */
#include "modules/storage/StorageItem.h"

#include "modules/storage/StorageItemsManager.h"
#include "platform/PrefsStore.h"

namespace Tovaro::Storage {

StorageItem::StorageItem(std::string name) : Name(std::move(name)) {
    StorageItemsManager::AddStorageItem(this);
}

StorageItem::~StorageItem() { StorageItemsManager::RemoveStorageItem(this); }

std::string StorageItem::ToString() const { return Name; }

void StorageItem::Remove() {
    CheckedInLocalStorage = false;
    platform::PrefsStore::Device().DeleteKey(Name);
}

bool StorageItem::IsPreviouslyStored() const { return platform::PrefsStore::Device().HasKey(Name); }

// Leaves the cached value and the old key alone: a TypedStorageItem already read or set writes
// that value under the new name on its next Save.
void StorageItem::SetName(std::string name) { Name = std::move(name); }

const std::string& StorageItem::GetName() const { return Name; }

void StorageItem::DropCachedValue() { CheckedInLocalStorage = false; }

void StorageItem::PushToChangeStack() {
    if (PushToStack) StorageItemsManager::PushToStackOfType(GetStackType(), Name);
}

}  // namespace Tovaro::Storage
