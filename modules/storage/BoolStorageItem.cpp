/*
 * Binds the static bool accessors to TovaroPrefs' bool calls; neither one touches an item object.
 */
#include "modules/storage/BoolStorageItem.h"

#include "modules/core/TovaroPrefs.h"

namespace Tovaro::Storage {

bool BoolStorageItem::Get(std::string_view Name) { return TovaroPrefs::GetBool(Name); }

void BoolStorageItem::Set(std::string_view Name, bool Value) { TovaroPrefs::SetBool(Name, Value); }

}  // namespace Tovaro::Storage
