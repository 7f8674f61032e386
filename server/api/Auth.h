#pragma once
// The checks most endpoints start with: the game's id, and the login token naming a
// live session.
#include <optional>
#include <string>
#include <string_view>

#include "server/api/ApiContext.h"
#include "server/api/Request.h"

namespace server {

// The stored form of a token.
std::string TokenHash(std::string_view token);

// A refusal when "GameId" is absent or names another game.
std::optional<Reply> CheckGame(const Request& request, const ApiContext& context);

struct AuthResult {
    std::optional<Session> session;
    Reply refusal;  // set when session is empty
};

// "missing"/"Token" without a token, "wrong"/"Token" for one unknown or expired.
AuthResult Authenticate(const Request& request, ApiContext& context);

// A fresh token and its stored record, or nullopt if the system has no randomness.
struct IssuedToken {
    std::string token;
    TokenRecord record;
};
std::optional<IssuedToken> IssueToken(const ApiContext& context);

}  // namespace server
