/*
 * Checks a request's game id and login token, and makes new tokens. Issuing and looking up both go
 * through TokenHash, so the session lookup gets a digest and never the token itself.
 */
#include "server/api/Auth.h"

#include "server/api/Replies.h"
#include "server/crypto/SecureRandom.h"
#include "server/crypto/Digest.h"

namespace server {

std::string TokenHash(std::string_view token) { return ToHex(Sha256(token)); }

std::optional<Reply> CheckGame(const Request& request, const ApiContext& context) {
    const auto game = request.FieldOr("GameId");
    if (game.empty()) return Missing("GameId");
    if (game != context.config.gameId) return Wrong("GameId", "this backend serves another game");
    return std::nullopt;
}

AuthResult Authenticate(const Request& request, ApiContext& context) {
    const auto token = request.FieldOr("Token");
    if (token.empty()) return {std::nullopt, Missing("Token")};
    // Two levels of optional: an empty outer one means the storage failed, an empty inner one that
    // no live session matches.
    auto session = context.storage.FindSession(TokenHash(token), context.now());
    if (!session) return {std::nullopt, StorageFailure()};
    if (!*session) return {std::nullopt, Wrong("Token", "the login token is unknown or has expired")};
    // What friends see as online: both accounts of the session are the same player.
    const std::int64_t now = context.now();
    context.activity->Touch((*session)->accountId, now);
    // Skipped when both ids are equal, as the line above has touched that account.
    if ((*session)->deviceAccountId != (*session)->accountId) context.activity->Touch((*session)->deviceAccountId, now);
    return {**session, {}};
}

// Only builds the token and its record; nothing is stored here, so the caller must save the record
// before the token can work.
std::optional<IssuedToken> IssueToken(const ApiContext& context) {
    auto token = NewToken();
    if (!token) return std::nullopt;
    IssuedToken out;
    out.record.hash = TokenHash(*token);
    out.record.expiresAt = context.now() + context.config.tokenLifetimeSeconds;
    out.token = std::move(*token);
    return out;
}

}  // namespace server
