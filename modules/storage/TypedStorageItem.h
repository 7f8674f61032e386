#pragma once
// The shared body of the one-value items (int, float, bool, string): a read-through cache
// over one key and a Save that writes the value and records the key as one store
// transaction. Self supplies the plain key read/write and its change stack.
#include <string>
#include <utility>

#include "modules/storage/StorageItem.h"
#include "platform/PrefsStore.h"

namespace Tovaro::Storage {

template <class Self, class T>
class TypedStorageItem : public StorageItem {
public:
    using StorageItem::StorageItem;

    T Value{};

    // Reads the store once; later reads come from memory. Reading never creates the key.
    T Get() {
        if (!CheckedInLocalStorage) {
            Value = Self::Get(Name);
            CheckedInLocalStorage = true;
        }
        return Value;
    }

    // Memory only; Save writes it.
    Self& Set(T val) {
        Value = std::move(val);
        CheckedInLocalStorage = true;
        return static_cast<Self&>(*this);
    }

    // Value and change-stack entry land together or not at all. An item that was never
    // read nor set is loaded first, so saving it keeps what the store already holds
    // instead of overwriting it with the type's default.
    void Save() override {
        platform::PrefsStore::Transaction transaction(platform::PrefsStore::Device());
        Self::Set(Name, Get());
        PushToChangeStack();
    }

    void Remove() override {
        Value = T{};
        StorageItem::Remove();
    }

    StackType GetStackType() const override { return Self::Stack; }

    void DropCachedValue() override {
        Value = T{};
        StorageItem::DropCachedValue();
    }
};

}  // namespace Tovaro::Storage
