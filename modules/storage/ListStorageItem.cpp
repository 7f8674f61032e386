/*
 * Keeps a list in memory and stores it as one prefs string, for ints and strings. Get parses the
 * stored text on first use; the element operations call it first, so they work on the stored list.
 * Set replaces the list without reading the store. Changes stay in memory until Save, which Clear
 * calls itself.
 */
#include "modules/storage/ListStorageItem.h"

#include <algorithm>
#include <optional>

#include "modules/core/TovaroPrefs.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/PrefsStore.h"

namespace Tovaro::Storage {

namespace {

using platform::Json;

// Reads all or nothing: {"V":[1,2]} gives 1 and 2, but for an int list {"V":[1,"2"]} gives no list
// at all, so a half-read list is never taken for the stored one.
template <class T>
std::optional<std::vector<T>> FromStoreText(const std::string& text) {
    auto parsed = platform::ParseJson(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    auto v = parsed->find("V");
    if (v == parsed->end() || !v->is_array()) return std::nullopt;
    std::vector<T> out;
    out.reserve(v->size());
    for (const auto& element : *v) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (!element.is_string()) return std::nullopt;
            out.push_back(element.template get<std::string>());
        } else {
            if (!element.is_number_integer()) return std::nullopt;
            auto n = element.template get<int64_t>();
            // Read as 64 bits first, so 2147483648 is refused and not wrapped to a negative
            // number.
            if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
            out.push_back(static_cast<int32_t>(n));
        }
    }
    return out;
}

}  // namespace

template <class T>
ListStorageItem<T>::ListStorageItem(std::string name) : StorageItem(std::move(name)) {}

template <class T>
const std::vector<T>& ListStorageItem<T>::Get() {
    // While the flag stands the store is not read again, even if it held nothing or unreadable
    // text.
    if (CheckedInLocalStorage) return Value;
    Value.clear();
    if (IsPreviouslyStored()) {
        const std::string text = TovaroPrefs::GetString(Name);
        if (auto list = FromStoreText<T>(text)) {
            Value = std::move(*list);
        } else {
            // Kept in the store as it is until this item is saved again.
            platform::Log::Warning("ListStorageItem {}: stored text is not a list, read as empty: {}",
                                   Name, text);
        }
    }
    CheckedInLocalStorage = true;
    return Value;
}

template <class T>
ListStorageItem<T>& ListStorageItem<T>::Set(std::vector<T> list) {
    Value = std::move(list);
    // Without this the next Get, including the one in Save, would replace the new list with the
    // stored one.
    CheckedInLocalStorage = true;
    return *this;
}

template <class T>
void ListStorageItem<T>::Add(T v) {
    // Loads before appending; on an unloaded item a later Get would clear the added element.
    Get();
    Value.push_back(std::move(v));
}

template <class T>
bool ListStorageItem<T>::Remove(const T& v) {
    Get();
    auto it = std::find(Value.begin(), Value.end(), v);
    if (it == Value.end()) return false;
    Value.erase(it);
    return true;
}

template <class T>
void ListStorageItem<T>::RemoveAt(std::size_t index) {
    Get();
    if (index >= Value.size()) {
        platform::Log::Warning("ListStorageItem {}: RemoveAt {} is out of range", Name, index);
        return;
    }
    // Later elements move down one place, so order is kept but their indexes change.
    Value.erase(Value.begin() + static_cast<std::ptrdiff_t>(index));
}

template <class T>
bool ListStorageItem<T>::Contains(const T& v) {
    const auto& list = Get();
    return std::find(list.begin(), list.end(), v) != list.end();
}

template <class T>
std::size_t ListStorageItem<T>::Count() {
    return Get().size();
}

template <class T>
void ListStorageItem<T>::Clear() {
    // Marks the item as loaded, so that Save writes the emptied list and does not reload the old
    // one.
    Get();
    Value.clear();
    Save();
}

template <class T>
void ListStorageItem<T>::Save() {
    // Spans both the value write and the change stack push, ending when the function returns.
    platform::PrefsStore::Transaction transaction(platform::PrefsStore::Device());
    TovaroPrefs::SetString(Name, ToStoreText(Get()));
    PushToChangeStack();
}

template <class T>
void ListStorageItem<T>::Remove() {
    Value.clear();
    StorageItem::Remove();
}

template <class T>
void ListStorageItem<T>::DropCachedValue() {
    Value.clear();
    StorageItem::DropCachedValue();
}

template <class T>
std::string ListStorageItem<T>::ToStoreText(const std::vector<T>& list) {
    Json record = Json::object();
    record["V"] = Json::array();
    for (const auto& v : list) record["V"].push_back(v);
    // The "," separator leaves out the space WriteJson puts between members by default: 1 and 2
    // give {"V":[1,2]}.
    return platform::WriteJson(record, ",");
}

// The template bodies live in this file, so another element type needs a line here and one in the
// header. FromStoreText would also need a branch for it, as it treats every type but std::string
// as int32_t.
template class ListStorageItem<int32_t>;
template class ListStorageItem<std::string>;

}  // namespace Tovaro::Storage
