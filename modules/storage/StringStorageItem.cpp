/*
 * Goes straight to the store by key; TypedStorageItem calls these for its first read and in Save.
 */
#include "modules/storage/StringStorageItem.h"

#include "modules/core/TovaroPrefs.h"

namespace Tovaro::Storage {

std::string StringStorageItem::Get(std::string_view Name) { return TovaroPrefs::GetString(Name); }

void StringStorageItem::Set(std::string_view Name, std::string_view Value) { TovaroPrefs::SetString(Name, Value); }

}  // namespace Tovaro::Storage
