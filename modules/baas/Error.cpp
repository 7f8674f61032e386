/*
 * Turns an error number into its name by using it as an index into a fixed table, so 17 gives
 * "RequestNotFound" and 22 the last entry, "Conflict".
 */
#include "modules/baas/Error.h"

#include <array>

namespace Tovaro::BaaS {

std::string_view ErrorName(Error error) {
    // Kept in the enum's order. A new error needs its name at the matching place and a larger
    // size.
    static constexpr std::array<std::string_view, 23> names = {
        "Unkonw",          "InternetConnection",   "ServiceNotAvailable",
        "MissingData",     "WrongDataPassed",      "DisplayNameNotAvailable",
        "UsernameNotAvailable", "EmailNotAvailable", "InvalidUsername",
        "InvalidPassword", "InvalidEmail",         "InvalidDisplayName",
        "InvalidUsernameOrPassword", "AccountNotFound", "AlreadyFriends",
        "NoFriendRequestFound", "InvalidToken",    "RequestNotFound",
        "WrongRequest",    "NoChallengerFound",    "AlreadyResponded",
        "AlreadyRequested", "Conflict",
    };
    const auto index = static_cast<int32_t>(error);
    // Checked before indexing, as a cast number can be anything: -1 and 23 both give an empty
    // name.
    if (index < 0 || index >= static_cast<int32_t>(names.size())) return {};
    return names[static_cast<std::size_t>(index)];
}

}  // namespace Tovaro::BaaS
