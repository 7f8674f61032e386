#pragma once
// The client-side classification of a failed backend call. The numbers are part of the
// wire contract: a reply may carry one under "Error", so never renumber them.
#include <cstdint>
#include <string_view>

namespace Tovaro::BaaS {

enum class Error : int32_t {
    Unkonw = 0,
    InternetConnection = 1,
    ServiceNotAvailable = 2,
    MissingData = 3,
    WrongDataPassed = 4,
    DisplayNameNotAvailable = 5,
    UsernameNotAvailable = 6,
    EmailNotAvailable = 7,
    InvalidUsername = 8,
    InvalidPassword = 9,
    InvalidEmail = 10,
    InvalidDisplayName = 11,
    InvalidUsernameOrPassword = 12,
    AccountNotFound = 13,
    AlreadyFriends = 14,
    NoFriendRequestFound = 15,
    InvalidToken = 16,
    RequestNotFound = 17,
    WrongRequest = 18,
    NoChallengerFound = 19,
    AlreadyResponded = 20,
    AlreadyRequested = 21,
    Conflict = 22,
};

// The enumerator's name; empty for a number outside the known range, which a reply's
// own "Error" key can carry.
std::string_view ErrorName(Error error);

}  // namespace Tovaro::BaaS
