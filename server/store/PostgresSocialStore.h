/*
 * Implements the SocialStore interface on top of a shared PostgresDatabase, the object's sole data
 * member, so no friend list, challenge or score is cached in it between calls. Results come back
 * in Expected: a caller tests it for failure first and only then reads the value, which may itself
 * be false, empty or an absent optional. Single statements and transactions have separate private
 * helpers, and times such as `now` are passed in by the caller.
 */
#pragma once
// Friends, challenges and scoreboards in a PostgreSQL database shared by several server
// processes. What the SQLite store gets from its single writer, this one gets from row
// locks and, for the steps that read before they write (a friend request meeting the
// other's), a lock on the pair of players for the transaction.
#include <memory>

#include "server/store/PostgresDatabase.h"
#include "server/store/SocialStore.h"

namespace server {

class PostgresSocialStore final : public SocialStore {
public:
    explicit PostgresSocialStore(std::shared_ptr<PostgresDatabase> database) : database_(std::move(database)) {}

    Expected<std::vector<PlayerCard>> Cards(std::span<const std::int64_t> ids, std::string_view game) override;
    Expected<std::vector<std::int64_t>> AccountsOfProfiles(std::span<const std::string> profileIds) override;
    Expected<std::vector<std::int64_t>> Friends(std::int64_t accountId) override;
    // The truth of the returned Expected says whether the lookup worked; the answer is the bool
    // inside it.
    Expected<bool> AreFriends(std::int64_t a, std::int64_t b) override;
    Expected<FriendAddOutcome> RequestFriend(std::int64_t from, std::int64_t to, std::int64_t now) override;
    Expected<std::vector<std::int64_t>> FriendRequests(std::int64_t to) override;
    // Takes the answering player first, the reverse of RequestFriend; both ids are plain integers,
    // so the compiler won't notice a swap.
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
    // `params` refers to a temporary array that lives only until the call's full expression ends,
    // so it must not be stored.
    Expected<PgResult> One(std::string_view what, std::string_view sql, std::initializer_list<PgParam> params);
    Expected<std::vector<std::int64_t>> Ids(std::string_view what, std::string_view sql,
                                            std::initializer_list<PgParam> params);
    // Holds an error on failure and is empty on success, so a true result in an `if` means the
    // work failed.
    std::optional<StoreError> Transaction(std::string_view what, const PostgresDatabase::Job& job);

    std::shared_ptr<PostgresDatabase> database_;
};

}  // namespace server
