#pragma once
// A backend account as the handlers need it: a device account (found by its custom id)
// or a social-network account (found by its profile id, based on the device account
// that first used that profile).
#include <cstdint>
#include <optional>
#include <string>

namespace server {

struct Account {
    std::int64_t id = 0;
    std::int64_t baseId = 0;  // the device account this account belongs to; its own id for one
    std::string displayName;
    std::string avatar;
    int rank = 0;
    std::int64_t lastLoginAt = 0;  // Unix seconds of the login before the current one; 0: never
};

// A logged-in session: which account the token acts for, and the device account it
// started on (a social login switches the first, a logout switches it back).
struct Session {
    std::int64_t accountId = 0;
    std::int64_t deviceAccountId = 0;
};

struct DeviceLoginInfo {
    std::string customId;
    std::string gpgsId;
    std::string group;
    std::string language;
    std::string os;
};

struct SocialProfile {
    std::string profileId;
    std::string avatar;
    std::string fullname;
};

}  // namespace server
