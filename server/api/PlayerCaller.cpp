/*
 * Gives the player-state handlers their common start and two small text helpers. CheckPlayerCaller
 * refuses with a Reply or hands back the session's account id with the store to use, so a handler
 * that has a PlayerCaller need not test either again.
 */
#include "server/api/PlayerCaller.h"

#include <ctime>

#include "server/api/Auth.h"
#include "server/api/Replies.h"
#include "server/http/Utf8.h"

namespace server {

std::variant<PlayerCaller, Reply> CheckPlayerCaller(const Request& request, ApiContext& context) {
    if (auto refusal = CheckGame(request, context)) return *refusal;
    auto auth = Authenticate(request, context);
    if (!auth.session) return auth.refusal;
    // The storage is optional in the configuration. It is tested last, so a bad game or token is
    // reported even when there is no storage.
    if (!context.config.playerState) return StorageFailure();
    // PlayerCaller holds a reference, not a copy: the store still belongs to the configuration and
    // must outlive the caller.
    return PlayerCaller{auth.session->accountId, *context.config.playerState};
}

std::optional<Reply> CheckName(const Request& request, std::string_view field, std::size_t maxBytes) {
    const auto value = request.FieldOr(field);
    if (value.empty()) return Missing(field);
    // The limit counts bytes, not letters, and a value of exactly maxBytes passes.
    if (value.size() > maxBytes) return Wrong(field, std::string(field) + " is too long");
    if (HasControlCharacters(value)) return Wrong(field, std::string(field) + " holds control characters");
    return std::nullopt;
}

std::string IsoUtc(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    // gmtime_r fills the local utc, where gmtime would use a buffer shared between threads. 86400
    // seconds gives "1970-01-02T00:00:00Z".
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace server
