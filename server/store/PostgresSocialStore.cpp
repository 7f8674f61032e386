/*
 * Stores friendships, friend requests, notifications, challenges, meetings and wins, and reads
 * player cards, name searches and leaderboard pages. Single statements go through One, or through
 * Ids when the result is a list of ids. Changes that must happen together go through Transaction,
 * whose jobs may run more than once and so set their captured result afresh on each run. Friend
 * requests, their answers and new challenges first lock the pair involved, so what they then read
 * about the pair stays true until they commit.
 */
#include "server/store/PostgresSocialStore.h"

#include <nlohmann/json.hpp>

#include "server/store/PostgresStorage.h"

namespace server {
namespace {

// Looking in one direction is enough because kBefriend writes both.
constexpr std::string_view kAreFriends = "SELECT 1 FROM friendships WHERE account_id = $1 AND friend_id = $2";
// The receiver comes first, the sender second. The affected count tells whether the request
// existed, so finding and removing it are one step.
constexpr std::string_view kTakeRequest = "DELETE FROM friend_requests WHERE to_id = $1 AND from_id = $2";
// A friendship is two rows, one for each side, so either player's friends are found by account_id
// alone. A row that is already there keeps its `since`.
constexpr std::string_view kBefriend =
    "INSERT INTO friendships(account_id, friend_id, since) VALUES($1, $2, $3), ($2, $1, $3) ON CONFLICT DO NOTHING";
// Both directions of a pair take the same lock, so two requests that cross wait for each
// other and the second finds the first.
constexpr std::string_view kLockPair = "SELECT pg_advisory_xact_lock(least($1::bigint, $2::bigint)::int, "
                                       "greatest($1::bigint, $2::bigint)::int)";
// The highest id is the newest challenge. The direction matters: a challenge from 4 to 9 is not
// found when asking for 9 to 4.
constexpr std::string_view kReadLatestChallenge =
    "SELECT from_account, is_double, status, expires_at FROM challenges "
    "WHERE from_base = $1 AND to_base = $2 ORDER BY id DESC LIMIT 1";

// Always returns false, so a job can write `return Failed(...)` to record the error and roll back
// in one step.
bool Failed(const PgResult& r, std::string& error) {
    error = r.Describe();
    return false;
}

// Packs a list of any length into one text parameter, such as [3,8], so the SQL text stays the
// same whatever the count. An empty list becomes [] and matches no rows.
std::string JsonIds(std::span<const std::int64_t> ids) {
    return nlohmann::json(std::vector<std::int64_t>(ids.begin(), ids.end())).dump();
}

std::int64_t Count(std::size_t n) { return static_cast<std::int64_t>(n); }

// Reads row 0 by position: from_account, is_double, status, expires_at. Both challenge queries
// must select these columns in this order.
std::optional<Challenge> ChallengeOf(const PgResult& r) {
    if (r.Rows() == 0) return std::nullopt;
    return Challenge{r.Int(0, 0), r.Int(0, 1) != 0, r.Text(0, 2), r.Int(0, 3)};
}

}  // namespace

Expected<PgResult> PostgresSocialStore::One(std::string_view what, std::string_view sql,
                                            std::initializer_list<PgParam> params) {
    auto r = database_->With([&](PgConnection& c) { return c.Exec(sql, params); });
    if (!r.Ok()) return PgFailure("social storage", what, r.Error());
    return r;
}

// The ids must be the first column of the statement; rows keep the order the statement gives them.
Expected<std::vector<std::int64_t>> PostgresSocialStore::Ids(std::string_view what, std::string_view sql,
                                                             std::initializer_list<PgParam> params) {
    auto r = One(what, sql, params);
    if (!r) return StoreError{r.Error()};
    std::vector<std::int64_t> out;
    out.reserve(static_cast<std::size_t>(r->Rows()));
    for (int i = 0; i < r->Rows(); ++i) out.push_back(r->Int(i, 0));
    return out;
}

// Returns nothing on success and the labelled error otherwise. A job that returns true commits,
// even when it found nothing to do.
std::optional<StoreError> PostgresSocialStore::Transaction(std::string_view what, const PostgresDatabase::Job& job) {
    if (auto failed = database_->Transaction(job)) return PgFailure("social storage", what, *failed);
    return std::nullopt;
}

// The inner join drops ids without an account, and there is no ORDER BY, so callers must match
// cards by id and not by position. Account b is the base account: it supplies the client group
// when the account's own is NULL, and the push token when the account's own is NULL or empty. The
// token itself is not returned, just whether there is one.
Expected<std::vector<PlayerCard>> PostgresSocialStore::Cards(std::span<const std::int64_t> ids,
                                                             std::string_view game) {
    auto r = One("read players",
                 "SELECT a.id, a.base_id, COALESCE(a.profile_id, ''), COALESCE(a.display_name, ''), a.avatar, a.rank, "
                 "a.last_login_at, COALESCE(a.client_group, b.client_group, ''), "
                 "COALESCE(NULLIF(a.push_token, ''), b.push_token, '') <> '', d.castle_node, d.persoal_score "
                 "FROM jsonb_array_elements_text($1::jsonb) AS j(value) JOIN accounts AS a ON a.id = j.value::bigint "
                 "LEFT JOIN accounts AS b ON b.id = a.base_id "
                 "LEFT JOIN player_data AS d ON d.account_id = a.id AND d.game = $2",
                 {JsonIds(ids), game});
    if (!r) return StoreError{r.Error()};
    std::vector<PlayerCard> out;
    out.reserve(static_cast<std::size_t>(r->Rows()));
    for (int i = 0; i < r->Rows(); ++i) {
        PlayerCard c;
        c.id = r->Int(i, 0);
        c.baseId = r->Int(i, 1);
        c.profileId = r->Text(i, 2);
        c.displayName = r->Text(i, 3);
        c.avatar = r->Text(i, 4);
        c.rank = static_cast<int>(r->Int(i, 5));
        c.lastLoginAt = r->Int(i, 6);
        c.group = r->Text(i, 7);
        c.hasPushToken = r->Bool(i, 8);
        // The left join leaves these columns NULL when the player has no data for this game; the
        // card then goes out without data.
        if (!r->IsNull(i, 9)) c.data = PlayerData{r->Text(i, 9), r->Double(i, 10)};
        out.push_back(std::move(c));
    }
    return out;
}

// Profiles that no account has are simply absent from the result, so it can be shorter than the
// input, and its order is not tied to it.
Expected<std::vector<std::int64_t>> PostgresSocialStore::AccountsOfProfiles(std::span<const std::string> profileIds) {
    const std::string list = nlohmann::json(std::vector<std::string>(profileIds.begin(), profileIds.end())).dump();
    return Ids("read profile accounts",
               "SELECT a.id FROM jsonb_array_elements_text($1::jsonb) AS j(value) "
               "JOIN accounts AS a ON a.profile_id = j.value",
               {list});
}

Expected<std::vector<std::int64_t>> PostgresSocialStore::Friends(std::int64_t accountId) {
    return Ids("read friends", "SELECT friend_id FROM friendships WHERE account_id = $1", {accountId});
}

Expected<bool> PostgresSocialStore::AreFriends(std::int64_t a, std::int64_t b) {
    auto r = One("read friendship", kAreFriends, {a, b});
    if (!r) return StoreError{r.Error()};
    return r->Rows() > 0;
}

// Example: 5 has asked 9, and now 9 asks 5. The job finds the waiting request from 5, removes it
// and makes them friends. Without the lock, two crossing requests could both miss each other and
// leave two open requests and no friendship.
Expected<FriendAddOutcome> PostgresSocialStore::RequestFriend(std::int64_t from, std::int64_t to, std::int64_t now) {
    FriendAddOutcome outcome = FriendAddOutcome::Requested;
    const auto failed = Transaction("friend request", [&](PgConnection& c, std::string& error) {
        if (auto lock = c.Exec(kLockPair, {from, to}); !lock.Ok()) return Failed(lock, error);
        auto friends = c.Exec(kAreFriends, {from, to});
        if (!friends.Ok()) return Failed(friends, error);
        if (friends.Rows() > 0) {
            outcome = FriendAddOutcome::AlreadyFriends;
            return true;
        }
        // The arguments are swapped on purpose: kTakeRequest wants the receiver first, and here
        // `from` is the receiver of the opposite request.
        auto reverse = c.Exec(kTakeRequest, {from, to});
        if (!reverse.Ok()) return Failed(reverse, error);
        if (reverse.Affected() > 0) {
            // Each had asked the other: that is a friendship.
            auto both = c.Exec(kBefriend, {from, to, now});
            // Set before the insert is checked, which does no harm: on a failure the error is
            // returned and the outcome is dropped.
            outcome = FriendAddOutcome::BecameFriends;
            return both.Ok() || Failed(both, error);
        }
        // A request that is already waiting keeps its first requested_at, and with it its place in
        // the list of FriendRequests.
        auto insert = c.Exec(
            "INSERT INTO friend_requests(to_id, from_id, requested_at) VALUES($1, $2, $3) ON CONFLICT DO NOTHING",
            {to, from, now});
        if (!insert.Ok()) return Failed(insert, error);
        outcome = insert.Affected() > 0 ? FriendAddOutcome::Requested : FriendAddOutcome::AlreadyRequested;
        return true;
    });
    if (failed) return *failed;
    return outcome;
}

// Oldest request first; the sender's id settles equal times.
Expected<std::vector<std::int64_t>> PostgresSocialStore::FriendRequests(std::int64_t to) {
    return Ids("read friend requests",
               "SELECT from_id FROM friend_requests WHERE to_id = $1 ORDER BY requested_at, from_id", {to});
}

// The request is removed whether it is accepted or rejected, so a second answer finds NoRequest,
// or AlreadyFriends after an acceptance. A rejection leaves no trace, and the sender can ask
// again.
Expected<FriendAnswerOutcome> PostgresSocialStore::AnswerFriendRequest(std::int64_t to, std::int64_t from,
                                                                       bool accept, std::int64_t now) {
    FriendAnswerOutcome outcome = FriendAnswerOutcome::NoRequest;
    const auto failed = Transaction("friend answer", [&](PgConnection& c, std::string& error) {
        if (auto lock = c.Exec(kLockPair, {from, to}); !lock.Ok()) return Failed(lock, error);
        auto friends = c.Exec(kAreFriends, {to, from});
        if (!friends.Ok()) return Failed(friends, error);
        if (friends.Rows() > 0) {
            outcome = FriendAnswerOutcome::AlreadyFriends;
            return true;
        }
        // The removal and the friendship share the transaction: if the friendship cannot be
        // written, the rollback brings the request back.
        auto take = c.Exec(kTakeRequest, {to, from});
        if (!take.Ok()) return Failed(take, error);
        if (take.Affected() == 0) {
            outcome = FriendAnswerOutcome::NoRequest;
            return true;
        }
        outcome = accept ? FriendAnswerOutcome::Accepted : FriendAnswerOutcome::Rejected;
        if (!accept) return true;
        auto both = c.Exec(kBefriend, {to, from, now});
        return both.Ok() || Failed(both, error);
    });
    if (failed) return *failed;
    return outcome;
}

// The conflict clause covers undelivered rows alone and needs a matching partial unique index. A
// notification still waiting just gets the new time, so repeats do not pile up; once it has been
// delivered, the next one is a new row.
Expected<Done> PostgresSocialStore::AddNotification(std::int64_t from, std::int64_t to, std::string_view kind,
                                                    std::int64_t now) {
    auto r = One("add notification",
                 "INSERT INTO notifications(from_id, to_id, kind, created_at) VALUES($1, $2, $3, $4) "
                 "ON CONFLICT(to_id, from_id, kind) WHERE delivered_at IS NULL "
                 "DO UPDATE SET created_at = excluded.created_at",
                 {from, to, kind, now});
    if (!r) return StoreError{r.Error()};
    return Done{};
}

// Finds the key anywhere in name_key, with % and _ taken literally because strpos knows no
// wildcards. An exact name comes first, then names that start with the key, then shorter ones. For
// "ann" the order is "ann", "anna", "annabelle", "joann": the last is shorter than "annabelle" but
// does not start with the key.
Expected<std::vector<std::int64_t>> PostgresSocialStore::Search(std::string_view key, std::int64_t excluded,
                                                                std::size_t limit) {
    return Ids("search players",
               "SELECT account_id FROM search_names WHERE strpos(name_key, $1::text) > 0 AND account_id <> $2 "
               "ORDER BY name_key = $1::text DESC, strpos(name_key, $1::text) = 1 DESC, length(name_key), account_id "
               "LIMIT $3",
               {key, excluded, Count(limit)});
}

// Replaces the pending challenge in this direction and leaves answered ones in place. The lock
// makes two sends at once take turns; otherwise both could delete first and then insert, leaving
// two pending.
Expected<Done> PostgresSocialStore::SendChallenge(std::int64_t fromBase, std::int64_t toBase,
                                                  std::int64_t fromAccount, bool isDouble, std::int64_t now,
                                                  std::int64_t expiresAt) {
    const auto failed = Transaction("challenge", [&](PgConnection& c, std::string& error) {
        // These are base ids, but they use the same lock numbers as the account pairs of friend
        // requests, so equal numbers wait for each other.
        if (auto lock = c.Exec(kLockPair, {fromBase, toBase}); !lock.Ok()) return Failed(lock, error);
        // The newest challenge is the one the pair's status reads: the pending one it
        // replaces goes, so that nothing can answer it afterwards.
        auto drop = c.Exec("DELETE FROM challenges WHERE from_base = $1 AND to_base = $2 AND status = 'pending'",
                           {fromBase, toBase});
        if (!drop.Ok()) return Failed(drop, error);
        auto insert = c.Exec(
            "INSERT INTO challenges(from_base, to_base, from_account, is_double, status, created_at, expires_at) "
            "VALUES($1, $2, $3, $4, 'pending', $5, $6)",
            {fromBase, toBase, fromAccount, isDouble ? 1 : 0, now, expiresAt});
        return insert.Ok() || Failed(insert, error);
    });
    if (failed) return *failed;
    return Done{};
}

// Returns the newest challenge whatever its status and even past its expiry; the caller has to
// look at both.
Expected<std::optional<Challenge>> PostgresSocialStore::LatestChallenge(std::int64_t fromBase, std::int64_t toBase) {
    auto r = One("read challenge", kReadLatestChallenge, {fromBase, toBase});
    if (!r) return StoreError{r.Error()};
    return ChallengeOf(*r);
}

// The comparison is strict: a challenge with expires_at 100 is no longer waiting at now 100.
// AnswerChallenge uses the same limit.
Expected<std::optional<Challenge>> PostgresSocialStore::OldestWaitingChallenge(std::int64_t toBase,
                                                                               std::int64_t now) {
    auto r = One("read waiting challenge",
                 "SELECT from_account, is_double, status, expires_at FROM challenges "
                 "WHERE to_base = $1 AND status = 'pending' AND expires_at > $2 ORDER BY id LIMIT 1",
                 {toBase, now});
    if (!r) return StoreError{r.Error()};
    return ChallengeOf(*r);
}

// The inner SELECT picks the newest challenge first and the conditions are tested on it
// afterwards, so an older pending one is not answered in its place.
Expected<ChallengeAnswerOutcome> PostgresSocialStore::AnswerChallenge(std::int64_t fromBase, std::int64_t toBase,
                                                                      bool accept, std::int64_t now) {
    // One statement: of two answers at once, only one finds the challenge pending.
    auto answer = One("answer challenge",
                      "UPDATE challenges SET status = $3, answered_at = $4 WHERE id = "
                      "(SELECT id FROM challenges WHERE from_base = $1 AND to_base = $2 ORDER BY id DESC LIMIT 1) "
                      "AND status = 'pending' AND expires_at > $4",
                      {fromBase, toBase, accept ? challenge_status::kAccept : challenge_status::kReject, now});
    if (!answer) return StoreError{answer.Error()};
    if (answer->Affected() > 0) return ChallengeAnswerOutcome::Answered;
    // Nothing was updated, so the challenge is read again to tell why: no row is NotFound, a row
    // still pending is taken as expired, and another status means it was answered before.
    auto latest = LatestChallenge(fromBase, toBase);
    if (!latest) return StoreError{latest.Error()};
    if (!*latest) return ChallengeAnswerOutcome::NotFound;
    return (*latest)->status == challenge_status::kPending ? ChallengeAnswerOutcome::Expired
                                                           : ChallengeAnswerOutcome::AlreadyResponded;
}

// Writes the meeting once from each side, and a new meeting moves met_at forward on both rows. The
// two ids must differ, since PostgreSQL refuses to update one row twice in a single statement.
Expected<Done> PostgresSocialStore::RecordMeeting(std::int64_t a, std::int64_t b, std::int64_t now) {
    auto r = One("record meeting",
                 "INSERT INTO room_meetings(a, b, met_at) VALUES($1, $2, $3), ($2, $1, $3) "
                 "ON CONFLICT(a, b) DO UPDATE SET met_at = excluded.met_at",
                 {a, b, now});
    if (!r) return StoreError{r.Error()};
    return Done{};
}

// Counts a win only against a meeting at or after `since`, and uses the meeting up. If two servers
// report the same win, the second finds no meeting and gets false.
Expected<bool> PostgresSocialStore::RecordWin(std::int64_t winner, std::int64_t loser, std::int64_t since) {
    bool counted = false;
    const auto failed = Transaction("win", [&](PgConnection& c, std::string& error) {
        // The job may be run again after a collision. Without this reset, true from an aborted run
        // would survive into a run that finds no meeting.
        counted = false;
        // A meeting pays for one win: both sides' records of it go.
        auto take = c.Exec(
            "DELETE FROM room_meetings WHERE ((a = $1 AND b = $2) OR (a = $2 AND b = $1)) AND met_at >= $3",
            {winner, loser, since});
        if (!take.Ok()) return Failed(take, error);
        // Without a recent enough meeting there is nothing to count; this commits normally and
        // returns false.
        if (take.Affected() == 0) return true;
        // The first win inserts 1 and later ones add to it. Should this fail, the rollback
        // restores the meeting, so the win can still be counted later.
        auto add = c.Exec("INSERT INTO scoreboard(winner, loser, wins) VALUES($1, $2, 1) "
                          "ON CONFLICT(winner, loser) DO UPDATE SET wins = scoreboard.wins + 1",
                          {winner, loser});
        if (!add.Ok()) return Failed(add, error);
        counted = true;
        return true;
    });
    if (failed) return *failed;
    return counted;
}

// Subqueries in the select list always give exactly one row, so row 0 can be read without a check,
// and COALESCE makes a missing pairing 0. The wins of `me` come first.
Expected<HeadToHead> PostgresSocialStore::Wins(std::int64_t me, std::int64_t other) {
    auto r = One("read scoreboard",
                 "SELECT COALESCE((SELECT wins FROM scoreboard WHERE winner = $1 AND loser = $2), 0), "
                 "COALESCE((SELECT wins FROM scoreboard WHERE winner = $2 AND loser = $1), 0)",
                 {me, other});
    if (!r) return StoreError{r.Error()};
    return HeadToHead{r->Int(0, 0), r->Int(0, 1)};
}

// Equal scores are ranked by who reached them first, then by id. That makes the order complete, so
// ties do not shift between pages: limit 20 with offset 40 gives places 41 to 60. An offset past
// the end gives an empty page.
Expected<std::vector<LeaderboardEntry>> PostgresSocialStore::LeaderboardPage(std::string_view game,
                                                                            std::size_t limit, std::size_t offset) {
    auto r = One("read leaderboard",
                 "SELECT account_id, score FROM leaderboard WHERE game = $1 "
                 "ORDER BY score DESC, reached_at, account_id LIMIT $2 OFFSET $3",
                 {game, Count(limit), Count(offset)});
    if (!r) return StoreError{r.Error()};
    std::vector<LeaderboardEntry> out;
    for (int i = 0; i < r->Rows(); ++i) out.push_back({r->Int(i, 0), r->Double(i, 1)});
    return out;
}

}  // namespace server
