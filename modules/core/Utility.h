#pragma once
// Small static helpers the backend login and the timers rely on: the UTC timestamp, the
// operating-system name, the language code and the player group.
#include <cstdint>
#include <string>

namespace Tovaro {

class Utility {
public:
    Utility() = delete;

    // Whole seconds since 1970-01-01 00:00:00 UTC, the fraction dropped.
    static int32_t GetTimeStamp();
    static std::string GetOSName();               // "android"
    static std::string GetCurrentLanguageCode();  // "en", whatever the device language

    // Sent with the login as decimal text; nothing in the game changes it.
    static constexpr int32_t CurrentGroup = 2;
};

}  // namespace Tovaro
