/*
 * Decides before a call runs whether its client has to wait, and charges account creation once the
 * reply is known. A login passes Admit, which asks signup_ for a wait and takes from login_;
 * Settle later takes from signup_ if the reply reports a new account. Other calls take from
 * request_, keyed by token or address. The three limiters use the clock and the shared buckets of
 * the same options.
 */
#include "server/api/RequestThrottle.h"

#include <chrono>
#include <string>

#include "server/api/Replies.h"

namespace server {
namespace {

std::function<std::int64_t()> ClockOf(const RateLimitOptions& options) {
    if (options.clockMs) return options.clockMs;
    return [] {
        return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
    };
}

// A login path missing here would be counted as an ordinary call, and Settle would not charge the
// accounts it creates.
bool IsLogin(const Request& request) {
    return request.path == "player/login_with_custom_id.php" || request.path == "player/login_with_facebook.php";
}

Reply TooManyRequests(std::int64_t waitSeconds, std::string_view what) {
    Reply reply = Failure(errors::kTooManyRequests, "",
                          std::string(what) + "; try again in " + std::to_string(waitSeconds) + " s", 429);
    reply.retryAfterSeconds = waitSeconds;
    return reply;
}

}  // namespace

RequestThrottle::RequestThrottle(const RateLimitOptions& options)
    : login_(options.login, ClockOf(options), options.shared, "login"),
      signup_(options.signup, ClockOf(options), options.shared, "signup"),
      request_(options.request, ClockOf(options), options.shared, "request") {}

std::optional<Reply> RequestThrottle::Admit(const Request& request, std::string_view client) {
    if (IsLogin(request)) {
        // A login that might create an account waits while the address may create none.
        if (const auto wait = signup_.Wait(client)) return TooManyRequests(wait, "too many new accounts from this address");
        // Comes after the signup check, so a login refused there takes nothing from login_.
        if (const auto wait = login_.Take(client)) return TooManyRequests(wait, "too many logins from this address");
        return std::nullopt;
    }
    const auto token = request.FieldOr("Token");
    // The prefixes keep the two kinds of key apart: a token spelled like an address gets a bucket
    // of its own.
    const std::string key = token.empty() ? "address " + std::string(client) : "token " + std::string(token);
    if (const auto wait = request_.Take(key)) return TooManyRequests(wait, "too many calls");
    return std::nullopt;
}

void RequestThrottle::Settle(const Request& request, std::string_view client, const Reply& reply) {
    if (!IsLogin(request) || reply.status != 200) return;
    // With exceptions turned off, a body that is no JSON parses to a discarded value, which
    // is_object() rejects.
    const auto body = Json::parse(reply.body, nullptr, false);
    if (body.is_object() && body.value("NewlyCreated", false)) signup_.Take(client);
}

}  // namespace server
