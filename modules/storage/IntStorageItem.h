#pragma once
// A persistent int value under one key; saves go to the int change stack.
#include <cstdint>
#include <string>
#include <string_view>

#include "modules/storage/TypedStorageItem.h"

namespace Tovaro::Storage {

class IntStorageItem : public TypedStorageItem<IntStorageItem, int32_t> {
public:
    explicit IntStorageItem(std::string Name) : TypedStorageItem(std::move(Name)) {}

    using TypedStorageItem::Get;
    using TypedStorageItem::Set;

    // Plain reads and writes of a key through TovaroPrefs: no cache, registry or stack.
    static int32_t Get(std::string_view Name);
    static void Set(std::string_view Name, int32_t Value);

    static constexpr StackType Stack = StackType::Int;
};

}  // namespace Tovaro::Storage
