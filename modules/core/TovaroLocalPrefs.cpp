#include "modules/core/TovaroLocalPrefs.h"

#include "platform/PrefsStore.h"

namespace Tovaro {

namespace {
// Looked up on every call rather than kept: the device store may be closed and reopened
// (profile switch), and the facade must follow it.
platform::PrefsStore& Store() { return platform::PrefsStore::Device(); }
}  // namespace

int32_t TovaroLocalPrefs::_GetInt(std::string_view key) { return Store().GetInt(key); }
void TovaroLocalPrefs::_SetInt(std::string_view key, int32_t Val) { Store().SetInt(key, Val); }
float TovaroLocalPrefs::_GetFloat(std::string_view key) { return Store().GetFloat(key); }
void TovaroLocalPrefs::_SetFloat(std::string_view key, float Val) { Store().SetFloat(key, Val); }
bool TovaroLocalPrefs::_GetBool(std::string_view key) { return Store().GetInt(key) != 0; }
void TovaroLocalPrefs::_SetBool(std::string_view key, bool Val) { Store().SetInt(key, Val ? 1 : 0); }
std::string TovaroLocalPrefs::_GetString(std::string_view key) { return Store().GetString(key); }
void TovaroLocalPrefs::_SetString(std::string_view key, std::string_view Val) { Store().SetString(key, Val); }

}  // namespace Tovaro
