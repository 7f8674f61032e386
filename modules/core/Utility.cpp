#include "modules/core/Utility.h"

#include "platform/Clock.h"

namespace Tovaro {

int32_t Utility::GetTimeStamp() {
    // The backend's timestamps are 32-bit seconds; the platform clock already drops the
    // fraction, and tests can freeze it.
    return static_cast<int32_t>(platform::Clock::UtcSeconds());
}

std::string Utility::GetOSName() { return "android"; }

std::string Utility::GetCurrentLanguageCode() { return "en"; }

}  // namespace Tovaro
