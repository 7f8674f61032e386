#pragma once
// The storage module's hub: the registry of every storage item of the run, the local data
// version and the four persistent change stacks in which saved keys wait for the next
// cloud save.
#include <string>
#include <string_view>
#include <vector>

#include "engine/RunServices.h"
#include "modules/storage/CloudSaveState.h"
#include "modules/storage/IntStorageItem.h"
#include "modules/storage/ListStorageItem.h"
#include "modules/storage/SavePayload.h"
#include "modules/storage/StorageItem.h"

namespace Tovaro::Storage {

class Synchronizer;

class StorageItemsManager {
public:
    StorageItemsManager() = delete;

    // Every live item in construction order. Items made while a caller walks this list
    // are appended to it, so walk a copy when the walk may create items.
    static const std::vector<StorageItem*>& StorageItems();
    static void AddStorageItem(StorageItem* item);
    // Called by an item's destructor; items normally live for the whole run.
    static void RemoveStorageItem(StorageItem* item);

    // "data.ver": the version the next cloud save carries; local only.
    static IntStorageItem& DataVersion();
    // "stack.manager.int" / ".float" / ".bool" / ".string": local only.
    static ListStorageItem<std::string>& IntStackStorage();
    static ListStorageItem<std::string>& FloatStackStorage();
    static ListStorageItem<std::string>& BoolStackStorage();
    static ListStorageItem<std::string>& StringStackStorage();
    static ListStorageItem<std::string>& StackStorage(StackType type);

    // Appends the key and saves the stack at once, unless the stack already holds it.
    static void PushToIntStack(std::string_view str);
    static void PushToFloatStack(std::string_view str);
    static void PushToBoolStack(std::string_view str);
    static void PushToStringStack(std::string_view str);
    static void PushToStackOfType(StackType type, std::string_view str);

    // Empties the int, float, string and bool stacks (in that order), saving each.
    static void ClearStacks();
    // Deletes the four stack keys and drops their lists.
    static void RemoveStacks();

    // Makes every registered item read the store again on next use, without touching
    // the store: for when the store underneath was reopened (profile switch, tests).
    static void DropCachedValues();

    // Cloud save (StorageItemsManagerSync.cpp).
    // Sends the keys of the change stacks with the values the store holds for them now;
    // with nothing to send, OnSaveError(MissingData) and nothing is sent.
    static void SaveStackToServer(Synchronizer& synchronizer);
    // After a successful save: the sent keys leave the stacks and the data version
    // becomes Ver + 1. Keys saved again while the save was under way stay for the next.
    static void EmptyStacksOnSaveSuccess(int32_t Ver);
    static void LoadFromServer(Synchronizer& synchronizer);
    // Removes every synchronised key (local-only items are kept), tells OnAllKeysDeleted
    // (the store drops what it built from the old values) and discards the change stacks.
    static void DeleteAllKeys();
    // Raised by DeleteAllKeys once the keys are gone, before the stacks are discarded.
    static constexpr engine::ServiceEvent<CloudSaveState, &CloudSaveState::OnAllKeysDeleted> OnAllKeysDeleted{};
    // Called by every push, so that a key saved again during a save is kept afterwards.
    static void NoteStackPush(StackType type, std::string_view str);
    // The key's value in the store now, as a payload sends it (its type's default when
    // the key is gone).
    static PayloadValue StoredValue(StackType type, const std::string& key);
};

}  // namespace Tovaro::Storage
