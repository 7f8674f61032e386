#pragma once
// One typed, persistent value under one key of the preferences store. Values are cached
// after the first read or Set, written only by Save, and (unless PushToStack is cleared)
// every Save records the key in its type's change stack for the next cloud save.
#include <string>

namespace Tovaro::Storage {

// Which change stack (and which cloud-save group) an item's saves go to.
enum class StackType { Int, Float, Bool, String };

class StorageItem {
public:
    explicit StorageItem(std::string Name);
    // Owners keep their items for the whole run; the registry only holds pointers, so an
    // item that does go away (tests, per-call items) takes itself out of it here.
    virtual ~StorageItem();
    StorageItem(const StorageItem&) = delete;
    StorageItem& operator=(const StorageItem&) = delete;

    std::string Name;
    bool PushToStack = true;
    bool CheckedInLocalStorage = false;

    virtual std::string ToString() const;
    virtual void Save() = 0;
    // Drops the memory copy and deletes the key; change stacks are left alone.
    virtual void Remove();
    virtual StackType GetStackType() const = 0;

    // Tested on the device store itself, whichever backend TovaroPrefs uses.
    bool IsPreviouslyStored() const;
    void SetName(std::string name);
    const std::string& GetName() const;

    // Forgets the memory copy without touching the store, so the next read sees whatever
    // the store now holds (the store underneath was reopened or replaced).
    virtual void DropCachedValue();

protected:
    // The second half of every Save: records Name in this type's change stack when
    // PushToStack is set.
    void PushToChangeStack();
};

}  // namespace Tovaro::Storage
