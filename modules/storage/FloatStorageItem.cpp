/*
 * Binds the static float accessors to TovaroPrefs' float calls; neither one touches an item
 * object.
 */
#include "modules/storage/FloatStorageItem.h"

#include "modules/core/TovaroPrefs.h"

namespace Tovaro::Storage {

float FloatStorageItem::Get(std::string_view Name) { return TovaroPrefs::GetFloat(Name); }

void FloatStorageItem::Set(std::string_view Name, float Value) { TovaroPrefs::SetFloat(Name, Value); }

}  // namespace Tovaro::Storage
