#pragma once
// Friends, challenges, scoreboards and the leaderboard in the server's SQLite file, on the
// SqliteDatabase the process shares (reads on its read connections, writes committed in
// groups by its one writer; the tables are made by the shared migrations).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "server/Log.h"
#include "server/store/SqliteDatabase.h"
#include "server/store/SocialStore.h"

namespace server {

class SqliteSocialStore final : public SocialStore {
public:
    // Opens the database file (creating it and its schema when needed).
    static Expected<std::unique_ptr<SqliteSocialStore>> Open(const std::filesystem::path& file);
    // Works on a database the process shares between its stores.
    static std::unique_ptr<SqliteSocialStore> Open(std::shared_ptr<SqliteDatabase> database);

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
    explicit SqliteSocialStore(std::shared_ptr<SqliteDatabase> database) : database_(std::move(database)) {}
    static StoreError Fail(SqliteDb& db, std::string_view what);
    // The first column of every row, as integers.
    static Expected<std::vector<std::int64_t>> Ids(SqliteDb& db, std::string_view what, Statement& statement);
    static Expected<bool> Exists(SqliteDb& db, std::string_view what, Statement& statement);
    static Expected<bool> Change(SqliteDb& db, std::string_view what, Statement& statement);
    static Expected<std::optional<Challenge>> ReadChallenge(SqliteDb& db, std::string_view what, Statement& statement);

    // Runs `body` on a read connection.
    template <class T, class F>
    Expected<T> Reading(F&& body) {
        return database_->Read([&](SqliteDb& db) -> Expected<T> { return body(db); });
    }
    // Runs `body` as one write of the shared writer: what it changed is kept only when it
    // succeeds, and its result is given once the transaction holding it has committed.
    template <class T, class F>
    Expected<T> Writing(std::string_view what, F&& body) {
        std::optional<Expected<T>> result;
        const bool committed = database_->Write([&](SqliteDb& db) {
            result.emplace(body(db));
            return result->Ok();
        });
        if (!result) return StoreError{std::string(what) + ": not run"};
        if (result->Ok() && !committed) {
            Log::Error("social storage: {}: the change could not be committed", what);
            return StoreError{std::string(what) + ": the change could not be committed"};
        }
        return std::move(*result);
    }

    std::shared_ptr<SqliteDatabase> database_;
};

}  // namespace server
