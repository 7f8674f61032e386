#pragma once
// Device sessions a process has already read from the shared database, kept so that a
// player's polls do not each cost a database round trip. Only sessions whose account is
// the device's own are kept: nothing can change one once it is issued (a social logout
// points a session back at its device account, which such a session already names), so
// a kept one answers exactly as the database would, its expiry checked on every use.
// A social session is looked up each time. An entry is still forgotten after
// `kKeptSeconds` so that memory follows the players of the last minute.
// Safe to call from every worker thread at once.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/model/Account.h"

namespace server {

class SessionCache {
public:
    static constexpr std::int64_t kKeptSeconds = 60;

    // The kept session of the token digest if it is still valid at `now`.
    std::optional<Session> Find(std::string_view tokenHash, std::int64_t now);
    // Keeps a session read (or just issued) at `now`; anything but a device session is ignored.
    void Keep(std::string_view tokenHash, const Session& session, std::int64_t expiresAt, std::int64_t now);
    // Forgets the token (its session changed in this process).
    void Forget(std::string_view tokenHash);
    std::size_t Size();

private:
    struct Entry {
        Session session;
        std::int64_t expiresAt = 0;
        std::int64_t keptUntil = 0;
    };
    struct Stripe {
        std::mutex mutex;
        std::unordered_map<std::string, Entry> entries;
        std::int64_t sweptAt = 0;
    };
    Stripe& StripeOf(std::string_view tokenHash);

    std::array<Stripe, 16> stripes_;
};

}  // namespace server
