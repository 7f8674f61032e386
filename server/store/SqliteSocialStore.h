#pragma once
// Friends, challenges, scoreboards and the leaderboard in the server's SQLite file, on a
// connection of its own (WAL lets it work beside the other stores' connections; the
// tables are made by the shared migrations).
#include <filesystem>
#include <memory>
#include <mutex>

#include "server/store/Sqlite.h"
#include "server/store/SocialStore.h"

namespace server {

class SqliteSocialStore final : public SocialStore {
public:
    // Opens the database file (creating it and its schema when needed).
    static Expected<std::unique_ptr<SqliteSocialStore>> Open(const std::filesystem::path& file);

    Expected<std::vector<PlayerCard>> Cards(std::span<const std::int64_t> ids, std::string_view game) override;
    Expected<std::vector<std::int64_t>> AccountsOfProfiles(std::span<const std::string> profileIds) override;
    Expected<std::vector<std::int64_t>> Friends(std::int64_t accountId) override;
    Expected<bool> AreFriends(std::int64_t a, std::int64_t b) override;
    Expected<FriendAddOutcome> RequestFriend(std::int64_t from, std::int64_t to, std::int64_t now) override;
    Expected<std::vector<std::int64_t>> FriendRequests(std::int64_t to) override;
    Expected<FriendAnswerOutcome> AnswerFriendRequest(std::int64_t to, std::int64_t from, bool accept,
                                                      std::int64_t now) override;
    Expected<Done> AddNotification(std::int64_t from, std::int64_t to, std::string_view kind,
                                   std::int64_t now) override;
    Expected<std::vector<std::int64_t>> Search(std::string_view key, std::int64_t excluded,
                                               std::size_t limit) override;
    Expected<Done> SendChallenge(std::int64_t fromBase, std::int64_t toBase, std::int64_t fromAccount, bool isDouble,
                                 std::int64_t now, std::int64_t expiresAt) override;
    Expected<std::optional<Challenge>> LatestChallenge(std::int64_t fromBase, std::int64_t toBase) override;
    Expected<std::optional<Challenge>> OldestWaitingChallenge(std::int64_t toBase, std::int64_t now) override;
    Expected<ChallengeAnswerOutcome> AnswerChallenge(std::int64_t fromBase, std::int64_t toBase, bool accept,
                                                     std::int64_t now) override;
    Expected<Done> RecordMeeting(std::int64_t a, std::int64_t b, std::int64_t now) override;
    Expected<bool> RecordWin(std::int64_t winner, std::int64_t loser, std::int64_t since) override;
    Expected<HeadToHead> Wins(std::int64_t me, std::int64_t other) override;
    Expected<std::vector<LeaderboardEntry>> LeaderboardPage(std::string_view game, std::size_t limit,
                                                            std::size_t offset) override;

private:
    SqliteSocialStore() = default;
    StoreError Fail(std::string_view what);
    // The first column of every row, as integers.
    Expected<std::vector<std::int64_t>> Ids(std::string_view what, Statement& statement);
    Expected<bool> Exists(std::string_view what, Statement& statement);
    Expected<bool> Change(std::string_view what, Statement& statement);
    Expected<std::optional<Challenge>> ReadChallenge(std::string_view what, Statement& statement);

    std::mutex mutex_;
    SqliteDb db_;
};

}  // namespace server
