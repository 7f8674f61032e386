/*
 * Forwards the static calls to a backend that is looked up anew on each call, so a backend put in
 * with Activate takes effect from the next call on.
 */
#include "modules/core/TovaroPrefs.h"

#include "modules/core/TovaroLocalPrefs.h"

namespace Tovaro {

// Don't keep the returned reference across Activate, which destroys the earlier backend when it
// replaces it.
TovaroPrefs& TovaroPrefs::Instance() {
    TovaroPrefsBackend* chosen = engine::FindRunService<TovaroPrefsBackend>();
    // The service can exist while its Backend is still empty, so both are tested before the device
    // store is used.
    if (chosen != nullptr && chosen->Backend) return *chosen->Backend;
    // Holds nothing of its own: every value is in the device store.
    static TovaroLocalPrefs device;
    return device;
}

int32_t TovaroPrefs::GetInt(std::string_view key) { return Instance()._GetInt(key); }
void TovaroPrefs::SetInt(std::string_view key, int32_t Val) { Instance()._SetInt(key, Val); }
float TovaroPrefs::GetFloat(std::string_view key) { return Instance()._GetFloat(key); }
void TovaroPrefs::SetFloat(std::string_view key, float Val) { Instance()._SetFloat(key, Val); }
bool TovaroPrefs::GetBool(std::string_view key) { return Instance()._GetBool(key); }
void TovaroPrefs::SetBool(std::string_view key, bool Val) { Instance()._SetBool(key, Val); }
std::string TovaroPrefs::GetString(std::string_view key) { return Instance()._GetString(key); }
void TovaroPrefs::SetString(std::string_view key, std::string_view Val) { Instance()._SetString(key, Val); }

}  // namespace Tovaro
