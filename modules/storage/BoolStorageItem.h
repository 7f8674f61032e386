#pragma once
// A persistent bool value under one key; saves go to the bool change stack.
#include <cstdint>
#include <string>
#include <string_view>

#include "modules/storage/TypedStorageItem.h"

namespace Tovaro::Storage {

class BoolStorageItem : public TypedStorageItem<BoolStorageItem, bool> {
public:
    explicit BoolStorageItem(std::string Name) : TypedStorageItem(std::move(Name)) {}

    using TypedStorageItem::Get;
    using TypedStorageItem::Set;

    // Plain reads and writes of a key through TovaroPrefs: no cache, registry or stack.
    static bool Get(std::string_view Name);
    static void Set(std::string_view Name, bool Value);

    static constexpr StackType Stack = StackType::Bool;
};

}  // namespace Tovaro::Storage
