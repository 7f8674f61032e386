#pragma once
// A persistent string value under one key; saves go to the string change stack.
#include <string>
#include <string_view>

#include "modules/storage/TypedStorageItem.h"

namespace Tovaro::Storage {

class StringStorageItem : public TypedStorageItem<StringStorageItem, std::string> {
public:
    explicit StringStorageItem(std::string Name) : TypedStorageItem(std::move(Name)) {}

    using TypedStorageItem::Get;
    using TypedStorageItem::Set;

    // Plain reads and writes of a key through TovaroPrefs: no cache, registry or stack.
    static std::string Get(std::string_view Name);
    static void Set(std::string_view Name, std::string_view Value);

    static constexpr StackType Stack = StackType::String;
};

}  // namespace Tovaro::Storage
