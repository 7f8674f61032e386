/*
 * Binds the static int accessors to TovaroPrefs' int calls; neither one touches an item object.
 */
#include "modules/storage/IntStorageItem.h"

#include "modules/core/TovaroPrefs.h"

namespace Tovaro::Storage {

int32_t IntStorageItem::Get(std::string_view Name) { return TovaroPrefs::GetInt(Name); }

void IntStorageItem::Set(std::string_view Name, int32_t Value) { TovaroPrefs::SetInt(Name, Value); }

}  // namespace Tovaro::Storage
