#pragma once
// A persistent float value under one key; saves go to the float change stack.
#include <cstdint>
#include <string>
#include <string_view>

#include "modules/storage/TypedStorageItem.h"

namespace Tovaro::Storage {

class FloatStorageItem : public TypedStorageItem<FloatStorageItem, float> {
public:
    explicit FloatStorageItem(std::string Name) : TypedStorageItem(std::move(Name)) {}

    using TypedStorageItem::Get;
    using TypedStorageItem::Set;

    // Plain reads and writes of a key through TovaroPrefs: no cache, registry or stack.
    static float Get(std::string_view Name);
    static void Set(std::string_view Name, float Value);

    static constexpr StackType Stack = StackType::Float;
};

}  // namespace Tovaro::Storage
