#pragma once
// A persistent JSON object under one key (members in the order first set), stored as its
// JSON text; saves go to the string change stack. Members read back from the store are
// held as text, so their readers accept numbers and bools both bare and quoted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "modules/storage/StorageItem.h"
#include "platform/Json.h"

namespace Tovaro::Storage {

class DictionaryStorageItem : public StorageItem {
public:
    explicit DictionaryStorageItem(std::string Name);

    // Loads on first use; stored text that is not a JSON object gives an empty object
    // and a warning.
    const platform::Json& Get();

    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetBool(std::string_view key, bool value);
    void SetString(std::string_view key, std::string_view value);

    // A missing member reads 0, 0.0 or false and is added with that value (the next Save
    // writes it); GetString gives nothing and adds nothing.
    int32_t GetInt(std::string_view key);
    float GetFloat(std::string_view key);
    bool GetBool(std::string_view key);
    std::optional<std::string> GetString(std::string_view key);

    std::size_t Count();

    void Clear();  // empties the object and saves it ("{}")
    void Save() override;
    void Remove() override;
    StackType GetStackType() const override { return StackType::String; }
    void DropCachedValue() override;

    // The stored text: {"a":1, "b":"x"}.
    std::string ToStoreText();

private:
    platform::Json& Member(std::string_view key);

    platform::Json Value = platform::Json::object();
};

}  // namespace Tovaro::Storage
