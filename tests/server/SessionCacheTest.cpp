// The sessions a process keeps beside the shared database: only device sessions, never
// past their expiry or the kept period.
#include <gtest/gtest.h>

#include "server/store/SessionCache.h"

namespace {

using server::Session;
using server::SessionCache;

TEST(SessionCacheTest, KeepsDeviceSessionsUntilTheyExpireOrTheKeptPeriodEnds) {
    struct Case {
        const char* what;
        Session session;
        std::int64_t expiresAt;
        std::int64_t askedAt;
        bool found;
    };
    const Case cases[] = {
        {"a device session, asked soon", {7, 7}, 1'000, 110, true},
        {"a social session is never kept", {9, 7}, 1'000, 110, false},
        {"expired at the moment asked", {7, 7}, 150, 150, false},
        {"past the kept period", {7, 7}, 100'000, 100 + SessionCache::kKeptSeconds, false},
        {"already expired when read", {7, 7}, 100, 101, false},
    };
    for (const auto& c : cases) {
        SessionCache cache;
        cache.Keep("h", c.session, c.expiresAt, 100);
        const auto found = cache.Find("h", c.askedAt);
        EXPECT_EQ(found.has_value(), c.found) << c.what;
        if (found) {
            EXPECT_EQ(found->accountId, c.session.accountId) << c.what;
        }
        EXPECT_FALSE(cache.Find("other", c.askedAt)) << c.what;
    }
}

TEST(SessionCacheTest, ForgottenAndRunOutEntriesLeave) {
    SessionCache cache;
    cache.Keep("a", {1, 1}, 10'000, 100);
    cache.Keep("b", {2, 2}, 10'000, 100);
    cache.Forget("a");
    EXPECT_FALSE(cache.Find("a", 101));
    EXPECT_TRUE(cache.Find("b", 101));
    // Memory follows the players of the last minute: keeping anything later sweeps the run-out.
    for (int i = 0; i < 64; ++i) cache.Keep("late" + std::to_string(i), {3, 3}, 10'000, 100 + 2 * SessionCache::kKeptSeconds);
    EXPECT_EQ(cache.Size(), 64u);
}

}  // namespace
