#pragma once
// Request and result records of the device and social-network logins, the logout and the
// push-token link.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/baas/Request.h"
#include "modules/baas/Result.h"

namespace Tovaro::BaaS {

struct LoginWithCustomIDRequest : request {
    // Start-up leaves it absent and the device's own identifier is sent.
    std::optional<std::string> CustomId;
    std::optional<std::string> GPGSId;
    std::optional<std::string> FirebaseToken;  // kept for callers; never sent
};

struct LoginWithPlatformRequest : LoginWithCustomIDRequest {
    std::optional<std::string> ProfileId;
    std::optional<std::string> Avatar;
    std::optional<std::string> Fullname;
};

struct LoginWithFacebookRequest : LoginWithPlatformRequest {
    // The social network's access token of the login: the backend asks the network
    // whether it is ProfileId's before linking. A secret: never logged.
    std::optional<std::string> AccessToken;
};

struct LinkWithFirebaseTokenRequest : request {
    // Not sent: the link always carries the push service's current token.
    std::optional<std::string> FirebaseToken;
};

struct LoginResult : result {
    static constexpr std::string_view TypeName = "LoginResult";

    bool NewlyCreated = false;
    std::string Token;
    std::string LastLoginTime;
    std::string PlayerID;
    std::string BaseId;
    std::string Avatar;
    std::string DisplayName;
    int32_t Rank = 0;
    std::vector<std::string> Notes;
    bool ShouldSaveToOurServers = false;

    void Read(JsonFields& f) {
        result::Read(f);
        f("NewlyCreated", NewlyCreated)("Token", Token)("LastLoginTime", LastLoginTime)(
            "PlayerID", PlayerID)("BaseId", BaseId)("Avatar", Avatar)("DisplayName", DisplayName)(
            "Rank", Rank)("Notes", Notes)("ShouldSaveToOurServers", ShouldSaveToOurServers);
    }
};

struct LogoutResult : result {
    static constexpr std::string_view TypeName = "LogoutResult";

    std::string PlayerID;
    std::string Avatar;
    std::string DisplayName;

    void Read(JsonFields& f) {
        result::Read(f);
        f("PlayerID", PlayerID)("Avatar", Avatar)("DisplayName", DisplayName);
    }
};

struct LinkWithFirebaseTokenResult : result {
    static constexpr std::string_view TypeName = "LinkWithFirebaseTokenResult";
};

}  // namespace Tovaro::BaaS
