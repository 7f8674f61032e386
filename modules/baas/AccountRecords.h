/*
 * Pairs what three account operations send with what comes back: a result with its own fields
 * reads the shared base fields first, then its own by JSON name.
 */
#pragma once
// Request and result records of the account: its info, display name and the extra
// identity data from Apple sign-in.
#include <optional>
#include <string>

#include "modules/baas/Request.h"
#include "modules/baas/Result.h"

namespace Tovaro::BaaS {

struct GetAccountInfoRequest : request {};

struct UpdateDisplayNameRequest : request {
    std::optional<std::string> DisplayName;
};

struct UpdatePlayerDeepInfoRequest : request {
    std::optional<std::string> AppleUserId;
    std::optional<std::string> Email;
};

struct GetAccountInfoResult : result {
    static constexpr std::string_view TypeName = "GetAccountInfoResult";

    std::string Username;
    std::string DisplayName;

    void Read(JsonFields& f) {
        // This Read hides the inherited one, so without this call the shared result fields would
        // go unread.
        result::Read(f);
        f("Username", Username)("DisplayName", DisplayName);
    }
};

struct UpdateDisplayNameResult : result {
    static constexpr std::string_view TypeName = "UpdateDisplayNameResult";

    std::string DisplayName;

    void Read(JsonFields& f) {
        result::Read(f);
        f("DisplayName", DisplayName);
    }
};

// Adds no fields, so the inherited Read serves; TypeName names it in the log when a reply is
// dropped.
struct UpdatePlayerDeepInfoResult : result {
    static constexpr std::string_view TypeName = "UpdatePlayerDeepInfoResult";
};

}  // namespace Tovaro::BaaS
