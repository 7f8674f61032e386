/*
 * Keeps a JSON object in memory and moves it to and from one prefs string. Get parses the stored
 * text on first use, and the member accessors go through that load, so edits land on the stored
 * object and not on an empty one. Edits stay in memory until Save writes the text and pushes the
 * item to the change stack.
 */
#include "modules/storage/DictionaryStorageItem.h"

#include "modules/core/TovaroPrefs.h"
#include "modules/storage/JsonText.h"
#include "platform/Log.h"
#include "platform/PrefsStore.h"

namespace Tovaro::Storage {

using platform::Json;

DictionaryStorageItem::DictionaryStorageItem(std::string name) : StorageItem(std::move(name)) {}

const Json& DictionaryStorageItem::Get() {
    // The flag is set even when nothing was stored or the text was bad, so while it stands the
    // store is not parsed again.
    if (CheckedInLocalStorage) return Value;
    Value = Json::object();
    if (IsPreviouslyStored()) {
        const std::string text = TovaroPrefs::GetString(Name);
        auto parsed = platform::ParseJson(text);
        if (parsed && parsed->is_object()) {
            // Scalars come back as their text: the stored form does not say whether "1"
            // was an int, a float or a bool, and the readers sort that out on access.
            for (auto& [key, member] : parsed->items()) {
                // {"a":1, "b":true} is held as "1" and "true". Null stays null, which the getters
                // treat as missing; nested objects and arrays are left alone.
                if (member.is_primitive() && !member.is_null()) member = JsonText::ReadString(member);
            }
            Value = std::move(*parsed);
        } else {
            // Kept in the store as it is until this item is saved again.
            platform::Log::Warning("DictionaryStorageItem {}: stored text is not a JSON object, read as empty: {}",
                                   Name, text);
        }
    }
    CheckedInLocalStorage = true;
    return Value;
}

Json& DictionaryStorageItem::Member(std::string_view key) {
    Get();
    // Indexing adds a missing key as null, which is how the typed getters notice it. Use the
    // reference before touching another key, since an insertion may move members.
    return Value[std::string(key)];
}

void DictionaryStorageItem::SetInt(std::string_view key, int32_t value) { Member(key) = value; }
void DictionaryStorageItem::SetFloat(std::string_view key, float value) { Member(key) = static_cast<double>(value); }
void DictionaryStorageItem::SetBool(std::string_view key, bool value) { Member(key) = value; }
void DictionaryStorageItem::SetString(std::string_view key, std::string_view value) { Member(key) = std::string(value); }

int32_t DictionaryStorageItem::GetInt(std::string_view key) {
    Json& m = Member(key);
    // Covers a key Member has just added and a stored null alike.
    if (m.is_null()) m = 0;
    return JsonText::ReadInt(m);
}

float DictionaryStorageItem::GetFloat(std::string_view key) {
    Json& m = Member(key);
    if (m.is_null()) m = 0.0;
    return JsonText::ReadFloat(m);
}

bool DictionaryStorageItem::GetBool(std::string_view key) {
    Json& m = Member(key);
    if (m.is_null()) m = false;
    return JsonText::ReadBool(m);
}

std::optional<std::string> DictionaryStorageItem::GetString(std::string_view key) {
    const Json& held = Get();
    // Looked up with find, as Member would add the key.
    auto it = held.find(std::string(key));
    if (it == held.end() || it->is_null()) return std::nullopt;
    return JsonText::ReadString(*it);
}

std::size_t DictionaryStorageItem::Count() { return Get().size(); }

void DictionaryStorageItem::Clear() {
    // Loading first sets the flag; otherwise the Get inside Save would reload the old object and
    // write that back.
    Get();
    Value = Json::object();
    Save();
}

std::string DictionaryStorageItem::ToStoreText() { return platform::WriteJson(Get()); }

void DictionaryStorageItem::Save() {
    // Spans both the value write and the change stack push, ending when the function returns.
    platform::PrefsStore::Transaction transaction(platform::PrefsStore::Device());
    TovaroPrefs::SetString(Name, ToStoreText());
    PushToChangeStack();
}

void DictionaryStorageItem::Remove() {
    Value = Json::object();
    StorageItem::Remove();
}

void DictionaryStorageItem::DropCachedValue() {
    Value = Json::object();
    StorageItem::DropCachedValue();
}

}  // namespace Tovaro::Storage
