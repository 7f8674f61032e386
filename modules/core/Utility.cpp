#include "modules/core/Utility.h"

#include <chrono>

namespace Tovaro {

int32_t Utility::GetTimeStamp() {
    // duration_cast truncates toward zero, which is the rounding the backend expects.
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

std::string Utility::GetOSName() { return "android"; }

std::string Utility::GetCurrentLanguageCode() { return "en"; }

}  // namespace Tovaro
