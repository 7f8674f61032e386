#pragma once
// A persistent list under one key, stored as the text {"V":[...]} (JSON numbers for an
// int list, JSON strings for a string list); saves go to the string change stack.
// Instantiated for int32_t and std::string.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "modules/storage/StorageItem.h"

namespace Tovaro::Storage {

template <class T>
class ListStorageItem : public StorageItem {
public:
    explicit ListStorageItem(std::string Name);

    // Loads on first use; unreadable stored text gives an empty list and a warning.
    const std::vector<T>& Get();
    ListStorageItem& Set(std::vector<T> list);

    // None of these saves.
    void Add(T v);
    bool Remove(const T& v);  // the first equal element; false when there is none
    void RemoveAt(std::size_t index);
    bool Contains(const T& v);
    std::size_t Count();

    void Clear();  // empties the list and saves it
    void Save() override;
    void Remove() override;
    StackType GetStackType() const override { return StackType::String; }
    void DropCachedValue() override;

    // The stored text for a list, {"V":[...]} with no spaces.
    static std::string ToStoreText(const std::vector<T>& list);

private:
    std::vector<T> Value;
};

extern template class ListStorageItem<int32_t>;
extern template class ListStorageItem<std::string>;

}  // namespace Tovaro::Storage
