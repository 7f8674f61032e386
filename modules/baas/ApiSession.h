#pragma once
// What the backend client holds for one run: the login, the slot of the last failed
// request and the pending friends-list callback. One per engine, among its services, so
// every engine (each test builds its own) starts logged out with nothing pending.
#include <functional>
#include <optional>
#include <string>

#include "modules/baas/SocialRecords.h"

namespace Tovaro::BaaS {

struct ApiSession {
    std::optional<std::string> PlayerToken;
    std::optional<std::string> PlayerId;
    // Re-sends the most recent request whose reply was an error.
    std::function<void()> LastErrorMethod;
    std::function<void(const GetFriendsResult&)> onConnectedToFacebookCallBack;
    // The push service's current registration token, which the token link sends. The
    // push layer installs it; until then nothing is linked.
    std::function<std::optional<std::string>()> CurrentPushToken;
};

}  // namespace Tovaro::BaaS
