/*
 * Keeps the registry of live items and, for each value type, a persistent list of keys waiting to
 * be sent. A saved item arrives in PushToStackOfType, which notes the key for any save still under
 * way and then stores it in the stack if it is new. The manager's own items are built on first use
 * and sit in the same registry, so functions that walk it build them first.
 */
#include "modules/storage/StorageItemsManager.h"

#include <algorithm>

namespace Tovaro::Storage {

namespace {

// The registry is made on first use, before the first item (including the manager's own)
// registers, and never destroyed: an item held by a static that was set up before it (a
// constant-initialised smart pointer, say) is destroyed after it at exit, and still
// unregisters.
std::vector<StorageItem*>& Registry() {
    static auto* items = new std::vector<StorageItem*>();
    return *items;
}

// PushToStack is off for all of these: a stack that recorded its own saves would put its key among
// the data to send. The flag also makes DeleteAllKeys pass over them, so the data version survives
// it.
struct ManagerItems {
    IntStorageItem dataVersion{"data.ver"};
    ListStorageItem<std::string> intStack{"stack.manager.int"};
    ListStorageItem<std::string> floatStack{"stack.manager.float"};
    ListStorageItem<std::string> boolStack{"stack.manager.bool"};
    ListStorageItem<std::string> stringStack{"stack.manager.string"};

    ManagerItems() {
        dataVersion.PushToStack = false;
        intStack.PushToStack = false;
        floatStack.PushToStack = false;
        boolStack.PushToStack = false;
        stringStack.PushToStack = false;
    }
};

ManagerItems& Items() {
    static ManagerItems items;
    return items;
}

}  // namespace

const std::vector<StorageItem*>& StorageItemsManager::StorageItems() {
    Items();
    return Registry();
}

void StorageItemsManager::AddStorageItem(StorageItem* item) { Registry().push_back(item); }

void StorageItemsManager::RemoveStorageItem(StorageItem* item) {
    auto& items = Registry();
    // Short-lived items are usually the most recent ones.
    auto it = std::find(items.rbegin(), items.rend(), item);
    // A reverse iterator's base() is one element further on, hence the next(). With A, B, C and B
    // found, it.base() is C and next(it).base() is B. An item not in the list changes nothing.
    if (it != items.rend()) items.erase(std::next(it).base());
}

IntStorageItem& StorageItemsManager::DataVersion() { return Items().dataVersion; }
ListStorageItem<std::string>& StorageItemsManager::IntStackStorage() { return Items().intStack; }
ListStorageItem<std::string>& StorageItemsManager::FloatStackStorage() { return Items().floatStack; }
ListStorageItem<std::string>& StorageItemsManager::BoolStackStorage() { return Items().boolStack; }
ListStorageItem<std::string>& StorageItemsManager::StringStackStorage() { return Items().stringStack; }

ListStorageItem<std::string>& StorageItemsManager::StackStorage(StackType type) {
    switch (type) {
    case StackType::Int: return IntStackStorage();
    case StackType::Float: return FloatStackStorage();
    case StackType::Bool: return BoolStackStorage();
    case StackType::String: break;
    }
    // String ends here too, so every path returns a stack.
    return StringStackStorage();
}

void StorageItemsManager::PushToStackOfType(StackType type, std::string_view str) {
    // Must come before the Contains check. A key sent at value 5 and saved again at 6 is still in
    // its stack, so the early return would hide the second save and EmptyStacksOnSaveSuccess would
    // drop the key with 6 unsent.
    NoteStackPush(type, str);
    auto& stack = StackStorage(type);
    std::string key(str);
    if (stack.Contains(key)) return;
    stack.Add(std::move(key));
    stack.Save();
}

void StorageItemsManager::PushToIntStack(std::string_view str) { PushToStackOfType(StackType::Int, str); }
void StorageItemsManager::PushToFloatStack(std::string_view str) { PushToStackOfType(StackType::Float, str); }
void StorageItemsManager::PushToBoolStack(std::string_view str) { PushToStackOfType(StackType::Bool, str); }
void StorageItemsManager::PushToStringStack(std::string_view str) { PushToStackOfType(StackType::String, str); }

void StorageItemsManager::ClearStacks() {
    IntStackStorage().Clear();
    FloatStackStorage().Clear();
    StringStackStorage().Clear();
    BoolStackStorage().Clear();
}

void StorageItemsManager::RemoveStacks() {
    IntStackStorage().Remove();
    FloatStackStorage().Remove();
    BoolStackStorage().Remove();
    StringStackStorage().Remove();
}

void StorageItemsManager::DropCachedValues() {
    Items();
    // Walks the live registry, not a copy, so a DropCachedValue override must not create or
    // destroy items.
    for (StorageItem* item : Registry()) item->DropCachedValue();
}

}  // namespace Tovaro::Storage
