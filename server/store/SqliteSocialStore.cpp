/*
 * Stores the ties between players in SQLite: friendships and requests, notifications, challenges,
 * room meetings and wins, along with player cards, name search and the leaderboard. Queries run
 * inside Reading and changes inside Writing, each of which hands the body a connection. The usual
 * path is to prepare a statement, bind it if it is valid, and pass it to Ids, Exists, Change or
 * ReadChallenge, which step it and report failures through Fail. Some steps feed others: a request
 * becomes a friendship when it is accepted or crossed by another, and a recorded meeting is used
 * up by a win. Friendships and meetings are written as two mirrored rows, so code that changes one
 * direction must change the other too.
 */
#include "server/store/SqliteSocialStore.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "server/Log.h"

namespace server {
namespace {

// Lists reach SQL as one bound JSON array, read back with json_each.
std::string JsonIds(std::span<const std::int64_t> ids) {
    // Ids 3 and 15 give "[3,15]", and an empty span gives "[]", from which json_each yields no
    // rows. Numbers need no escaping, so plain joining is enough here.
    std::string out = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(ids[i]);
    }
    return out + "]";
}

// SQLite binds signed 64-bit integers. The largest size_t turns into -1, which SQLite takes as no
// limit when it is used for LIMIT.
std::int64_t Count(std::size_t n) { return static_cast<std::int64_t>(n); }

}  // namespace

Expected<std::unique_ptr<SqliteSocialStore>> SqliteSocialStore::Open(const std::filesystem::path& file) {
    auto database = SqliteDatabase::Open(file);
    if (!database) return StoreError{database.Error()};
    return Open(std::move(*database));
}

std::unique_ptr<SqliteSocialStore> SqliteSocialStore::Open(std::shared_ptr<SqliteDatabase> database) {
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<SqliteSocialStore>(new SqliteSocialStore(std::move(database)));
}

// Takes the connection that failed, because the error text belongs to it. Callers that get this
// error back from a helper pass it on as it is, so one failure is logged once here.
StoreError SqliteSocialStore::Fail(SqliteDb& db, std::string_view what) {
    std::string message = std::string(what) + ": " + db.LastError();
    Log::Error("social storage: {}", message);
    return StoreError{std::move(message)};
}

// Collects the first column of each row, in the order of the query. The statement must come in
// bound and not yet stepped. A failure part way through returns the error and not the ids read so
// far, while no rows at all is an empty list and a success.
Expected<std::vector<std::int64_t>> SqliteSocialStore::Ids(SqliteDb& db, std::string_view what, Statement& statement) {
    // Callers skip binding when preparation failed and still pass the statement on, so this check
    // is what reports the failure.
    if (!statement.Valid()) return Fail(db, what);
    std::vector<std::int64_t> out;
    for (;;) {
        const int rc = statement.Step();
        if (rc == SQLITE_DONE) return out;
        if (rc != SQLITE_ROW) return Fail(db, what);
        out.push_back(statement.Int(0));
    }
}

// One step answers the question: a row means true, the end of the result means false. Callers have
// to tell the error apart from a false answer, hence the two tests they make, first on the result
// and then on its value.
Expected<bool> SqliteSocialStore::Exists(SqliteDb& db, std::string_view what, Statement& statement) {
    if (!statement.Valid()) return Fail(db, what);
    const int rc = statement.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail(db, what);
    return rc == SQLITE_ROW;
}

// True when the statement touched at least one row, which callers use to learn whether a DELETE or
// UPDATE found its target. It is meant for INSERT, UPDATE and DELETE: a SELECT leaves
// sqlite3_changes at the count of an earlier statement.
Expected<bool> SqliteSocialStore::Change(SqliteDb& db, std::string_view what, Statement& statement) {
    if (!statement.Valid()) return Fail(db, what);
    const int rc = statement.Step();
    if (rc != SQLITE_DONE) return Fail(db, what);
    // Must follow the step directly, as the next change on this connection overwrites the count.
    return sqlite3_changes(db.Handle()) > 0;
}

// The result need not line up with `ids`: an id without an account gives no card, a repeated id
// gives repeated cards, and the query sets no order. Callers should match cards by their id.
Expected<std::vector<PlayerCard>> SqliteSocialStore::Cards(std::span<const std::int64_t> ids, std::string_view game) {
    return Reading<std::vector<PlayerCard>>([&](SqliteDb& db) -> Expected<std::vector<PlayerCard>> {
        // The second join finds the base account, which fills in a missing client group or push
        // token. NULLIF makes an empty push token count as missing, so the base account's token is
        // tried next. The token itself is not returned, just whether there is one. The game filter
        // sits in the join condition because in a WHERE clause it would drop players who have no
        // data for that game.
        Statement read(db.Handle(),
            "SELECT a.id, a.base_id, COALESCE(a.profile_id, ''), COALESCE(a.display_name, ''), a.avatar, a.rank, "
            "a.last_login_at, COALESCE(a.client_group, b.client_group, ''), COALESCE(NULLIF(a.push_token, ''), b.push_token, '') <> '', "
            "d.castle_node, CAST(d.persoal_score AS TEXT) "
            "FROM json_each(?1) AS j JOIN accounts AS a ON a.id = j.value "
            "LEFT JOIN accounts AS b ON b.id = a.base_id "
            "LEFT JOIN player_data AS d ON d.account_id = a.id AND d.game = ?2");
        if (!read.Valid()) return Fail(db, "read players");
        const std::string list = JsonIds(ids);
        read.Bind(1, std::string_view(list)).Bind(2, game);
        std::vector<PlayerCard> out;
        out.reserve(ids.size());
        for (;;) {
            const int rc = read.Step();
            if (rc == SQLITE_DONE) return out;
            if (rc != SQLITE_ROW) return Fail(db, "read players");
            PlayerCard c;
            c.id = read.Int(0);
            c.baseId = read.Int(1);
            c.profileId = read.Text(2);
            c.displayName = read.Text(3);
            c.avatar = read.Text(4);
            c.rank = static_cast<int>(read.Int(5));
            c.lastLoginAt = read.Int(6);
            c.group = read.Text(7);
            c.hasPushToken = read.Int(8) != 0;
            // Column 9 is NULL when the left join found no player_data row, and the card then goes
            // out without data. The score is read as text and parsed back into a double.
            if (!read.IsNull(9)) c.data = PlayerData{read.Text(9), std::strtod(read.Text(10).c_str(), nullptr)};
            out.push_back(std::move(c));
        }
    });
}

Expected<std::vector<std::int64_t>> SqliteSocialStore::AccountsOfProfiles(std::span<const std::string> profileIds) {
    return Reading<std::vector<std::int64_t>>([&](SqliteDb& db) -> Expected<std::vector<std::int64_t>> {
        Statement read(db.Handle(),
            "SELECT a.id FROM json_each(?1) AS j JOIN accounts AS a ON a.profile_id = j.value");
        // Profile ids are free text, so the JSON library does the quoting and escaping that
        // JsonIds can leave out for numbers.
        const std::string list = nlohmann::json(std::vector<std::string>(profileIds.begin(), profileIds.end())).dump();
        if (read.Valid()) read.Bind(1, std::string_view(list));
        return Ids(db, "read profile accounts", read);
    });
}

Expected<std::vector<std::int64_t>> SqliteSocialStore::Friends(std::int64_t accountId) {
    return Reading<std::vector<std::int64_t>>([&](SqliteDb& db) -> Expected<std::vector<std::int64_t>> {
        // One direction is enough, since a friendship is stored as a row for each side.
        Statement read(db.Handle(), "SELECT friend_id FROM friendships WHERE account_id = ?1");
        if (read.Valid()) read.Bind(1, accountId);
        return Ids(db, "read friends", read);
    });
}

Expected<bool> SqliteSocialStore::AreFriends(std::int64_t a, std::int64_t b) {
    return Reading<bool>([&](SqliteDb& db) -> Expected<bool> {
        Statement read(db.Handle(), "SELECT 1 FROM friendships WHERE account_id = ?1 AND friend_id = ?2");
        if (read.Valid()) read.Bind(1, a).Bind(2, b);
        return Exists(db, "read friendship", read);
    });
}

// If 5 asks 9, the result is Requested, and asking again gives AlreadyRequested. If 9 then asks 5,
// the waiting request is removed and the two become friends. The checks and changes share one
// Writing call, and their order matters: the friendship is looked up first, so that friends don't
// get a new request between them.
Expected<FriendAddOutcome> SqliteSocialStore::RequestFriend(std::int64_t from, std::int64_t to, std::int64_t now) {
    return Writing<FriendAddOutcome>("RequestFriend", [&](SqliteDb& db) -> Expected<FriendAddOutcome> {
        Statement friends(db.Handle(), "SELECT 1 FROM friendships WHERE account_id = ?1 AND friend_id = ?2");
        if (friends.Valid()) friends.Bind(1, from).Bind(2, to);
        auto already = Exists(db, "read friendship", friends);
        if (!already) return StoreError{already.Error()};
        if (*already) return FriendAddOutcome::AlreadyFriends;

        // The ids are swapped on purpose: this looks for a request that `to` sent to `from`.
        // Deleting it both tests for it and uses it up, so no request stays behind once the
        // friendship is made.
        Statement asked(db.Handle(), "DELETE FROM friend_requests WHERE to_id = ?1 AND from_id = ?2");
        if (asked.Valid()) asked.Bind(1, from).Bind(2, to);
        auto reverse = Change(db, "read friend request", asked);
        if (!reverse) return StoreError{reverse.Error()};
        if (*reverse) {
            // Each had asked the other: that is a friendship.
            Statement both(db.Handle(),
                "INSERT INTO friendships(account_id, friend_id, since) VALUES(?1, ?2, ?3), (?2, ?1, ?3)");
            if (both.Valid()) both.Bind(1, from).Bind(2, to).Bind(3, now);
            auto made = Change(db, "make friendship", both);
            if (!made) return StoreError{made.Error()};
            return FriendAddOutcome::BecameFriends;
        }
        // A repeated request hits the conflict and changes no row, which Change reports as false.
        // The first requested_at is kept, so asking again does not move the request in the list.
        Statement insert(db.Handle(),
            "INSERT INTO friend_requests(to_id, from_id, requested_at) VALUES(?1, ?2, ?3) ON CONFLICT DO NOTHING");
        if (insert.Valid()) insert.Bind(1, to).Bind(2, from).Bind(3, now);
        auto added = Change(db, "add friend request", insert);
        if (!added) return StoreError{added.Error()};
        return *added ? FriendAddOutcome::Requested : FriendAddOutcome::AlreadyRequested;
    });
}

Expected<std::vector<std::int64_t>> SqliteSocialStore::FriendRequests(std::int64_t to) {
    return Reading<std::vector<std::int64_t>>([&](SqliteDb& db) -> Expected<std::vector<std::int64_t>> {
        // Oldest request first, with the sender's id settling equal times so that the order is
        // stable.
        Statement read(db.Handle(),
            "SELECT from_id FROM friend_requests WHERE to_id = ?1 ORDER BY requested_at, from_id");
        if (read.Valid()) read.Bind(1, to);
        return Ids(db, "read friend requests", read);
    });
}

// Here `to` is the player who answers and `from` the one who asked. Either answer removes the
// request, so a second answer finds NoRequest after a rejection and AlreadyFriends after an
// acceptance. A rejection leaves no record, and the sender can ask again.
Expected<FriendAnswerOutcome> SqliteSocialStore::AnswerFriendRequest(std::int64_t to, std::int64_t from, bool accept,
                                                                     std::int64_t now) {
    return Writing<FriendAnswerOutcome>("AnswerFriendRequest", [&](SqliteDb& db) -> Expected<FriendAnswerOutcome> {
        Statement friends(db.Handle(), "SELECT 1 FROM friendships WHERE account_id = ?1 AND friend_id = ?2");
        if (friends.Valid()) friends.Bind(1, to).Bind(2, from);
        auto already = Exists(db, "read friendship", friends);
        if (!already) return StoreError{already.Error()};
        if (*already) return FriendAnswerOutcome::AlreadyFriends;
        Statement take(db.Handle(), "DELETE FROM friend_requests WHERE to_id = ?1 AND from_id = ?2");
        if (take.Valid()) take.Bind(1, to).Bind(2, from);
        auto found = Change(db, "take friend request", take);
        if (!found) return StoreError{found.Error()};
        if (!*found) return FriendAnswerOutcome::NoRequest;
        if (accept) {
            Statement both(db.Handle(),
                "INSERT INTO friendships(account_id, friend_id, since) VALUES(?1, ?2, ?3), (?2, ?1, ?3)");
            if (both.Valid()) both.Bind(1, to).Bind(2, from).Bind(3, now);
            auto made = Change(db, "make friendship", both);
            if (!made) return StoreError{made.Error()};
        }
        return accept ? FriendAnswerOutcome::Accepted : FriendAnswerOutcome::Rejected;
    });
}

Expected<Done> SqliteSocialStore::AddNotification(std::int64_t from, std::int64_t to, std::string_view kind,
                                                  std::int64_t now) {
    return Writing<Done>("AddNotification", [&](SqliteDb& db) -> Expected<Done> {
        // At most one undelivered notification exists for a sender, receiver and kind: repeating
        // it just renews created_at. Once delivered_at is set, the row no longer conflicts and the
        // next call adds a new one. The conflict clause needs a unique index with the same WHERE
        // condition.
        Statement insert(db.Handle(),
            "INSERT INTO notifications(from_id, to_id, kind, created_at) VALUES(?1, ?2, ?3, ?4) "
            "ON CONFLICT(to_id, from_id, kind) WHERE delivered_at IS NULL DO UPDATE SET created_at = excluded.created_at");
        if (insert.Valid()) insert.Bind(1, from).Bind(2, to).Bind(3, kind).Bind(4, now);
        auto done = Change(db, "add notification", insert);
        if (!done) return StoreError{done.Error()};
        return Done{};
    });
}

Expected<std::vector<std::int64_t>> SqliteSocialStore::Search(std::string_view key, std::int64_t excluded,
                                                              std::size_t limit) {
    return Reading<std::vector<std::int64_t>>([&](SqliteDb& db) -> Expected<std::vector<std::int64_t>> {
        // Matches the key anywhere in the name and ranks exact matches first, then names that
        // start with it, then shorter names. For "ann" the order is "ann", "anna", "joann". The
        // key must already be in the form name_key is stored in, because instr compares it as it
        // stands.
        Statement read(db.Handle(),
            "SELECT account_id FROM search_names WHERE instr(name_key, ?1) > 0 AND account_id <> ?2 "
            "ORDER BY name_key = ?1 DESC, instr(name_key, ?1) = 1 DESC, length(name_key), account_id LIMIT ?3");
        if (read.Valid()) read.Bind(1, key).Bind(2, excluded).Bind(3, Count(limit));
        return Ids(db, "search players", read);
    });
}

Expected<Done> SqliteSocialStore::SendChallenge(std::int64_t fromBase, std::int64_t toBase, std::int64_t fromAccount,
                                                bool isDouble, std::int64_t now, std::int64_t expiresAt) {
    return Writing<Done>("SendChallenge", [&](SqliteDb& db) -> Expected<Done> {
        // The newest challenge is the one the pair's status reads: the pending one it
        // replaces goes, so that nothing can answer it afterwards.
        Statement drop(db.Handle(),
            "DELETE FROM challenges WHERE from_base = ?1 AND to_base = ?2 AND status = 'pending'");
        if (drop.Valid()) drop.Bind(1, fromBase).Bind(2, toBase);
        // Finding nothing to replace is normal, so the test is for an error and not for a false
        // result. Challenges already answered, and those sent in the opposite direction, stay.
        if (auto dropped = Change(db, "replace challenge", drop); !dropped) return StoreError{dropped.Error()};
        Statement insert(db.Handle(),
            "INSERT INTO challenges(from_base, to_base, from_account, is_double, status, created_at, expires_at) "
            "VALUES(?1, ?2, ?3, ?4, 'pending', ?5, ?6)");
        if (insert.Valid())
            insert.Bind(1, fromBase).Bind(2, toBase).Bind(3, fromAccount).Bind(4, std::int64_t{isDouble}).Bind(5, now).Bind(
                6, expiresAt);
        if (auto added = Change(db, "add challenge", insert); !added) return StoreError{added.Error()};
        return Done{};
    });
}

// Reads the columns by position, so each query passed in must select from_account, is_double,
// status and expires_at in that order. No row is an empty optional and not an error. It steps
// once, which fits queries limited to one row.
Expected<std::optional<Challenge>> SqliteSocialStore::ReadChallenge(SqliteDb& db, std::string_view what, Statement& statement) {
    if (!statement.Valid()) return Fail(db, what);
    const int rc = statement.Step();
    if (rc == SQLITE_DONE) return std::optional<Challenge>{};
    if (rc != SQLITE_ROW) return Fail(db, what);
    return std::optional<Challenge>{
        Challenge{statement.Int(0), statement.Int(1) != 0, statement.Text(2), statement.Int(3)}};
}

Expected<std::optional<Challenge>> SqliteSocialStore::LatestChallenge(std::int64_t fromBase, std::int64_t toBase) {
    return Reading<std::optional<Challenge>>([&](SqliteDb& db) -> Expected<std::optional<Challenge>> {
        // The highest id is the newest. The row comes back whatever its status, even when it has
        // expired, so callers must compare expires_at themselves.
        Statement read(db.Handle(),
            "SELECT from_account, is_double, status, expires_at FROM challenges "
            "WHERE from_base = ?1 AND to_base = ?2 ORDER BY id DESC LIMIT 1");
        if (read.Valid()) read.Bind(1, fromBase).Bind(2, toBase);
        return ReadChallenge(db, "read challenge", read);
    });
}

Expected<std::optional<Challenge>> SqliteSocialStore::OldestWaitingChallenge(std::int64_t toBase, std::int64_t now) {
    return Reading<std::optional<Challenge>>([&](SqliteDb& db) -> Expected<std::optional<Challenge>> {
        // Looks at challenges from any sender, lowest id first. One that expires at 100 is still
        // found at 99 but no longer at 100, the same limit AnswerChallenge applies.
        Statement read(db.Handle(),
            "SELECT from_account, is_double, status, expires_at FROM challenges "
            "WHERE to_base = ?1 AND status = 'pending' AND expires_at > ?2 ORDER BY id LIMIT 1");
        if (read.Valid()) read.Bind(1, toBase).Bind(2, now);
        return ReadChallenge(db, "read waiting challenge", read);
    });
}

// Tries the update first and looks for the cause only when it changed nothing. The subquery picks
// the newest challenge before its status is tested, so an older pending one is not answered in its
// place.
Expected<ChallengeAnswerOutcome> SqliteSocialStore::AnswerChallenge(std::int64_t fromBase, std::int64_t toBase,
                                                                    bool accept, std::int64_t now) {
    return Writing<ChallengeAnswerOutcome>("AnswerChallenge", [&](SqliteDb& db) -> Expected<ChallengeAnswerOutcome> {
        // One statement: of two answers at once, only one finds the challenge pending.
        Statement answer(db.Handle(),
            "UPDATE challenges SET status = ?3, answered_at = ?4 WHERE id = "
            "(SELECT id FROM challenges WHERE from_base = ?1 AND to_base = ?2 ORDER BY id DESC LIMIT 1) "
            "AND status = 'pending' AND expires_at > ?4");
        if (answer.Valid())
            answer.Bind(1, fromBase).Bind(2, toBase).Bind(3, accept ? challenge_status::kAccept : challenge_status::kReject)
                .Bind(4, now);
        auto answered = Change(db, "answer challenge", answer);
        if (!answered) return StoreError{answered.Error()};
        if (*answered) return ChallengeAnswerOutcome::Answered;
        Statement read(db.Handle(),
            "SELECT from_account, is_double, status, expires_at FROM challenges "
            "WHERE from_base = ?1 AND to_base = ?2 ORDER BY id DESC LIMIT 1");
        if (read.Valid()) read.Bind(1, fromBase).Bind(2, toBase);
        auto latest = ReadChallenge(db, "read challenge", read);
        if (!latest) return StoreError{latest.Error()};
        if (!*latest) return ChallengeAnswerOutcome::NotFound;
        // The update has just refused this row. If it is still pending, the expiry time must be
        // the reason; with any other status it had been answered before.
        return (*latest)->status == challenge_status::kPending ? ChallengeAnswerOutcome::Expired
                                                               : ChallengeAnswerOutcome::AlreadyResponded;
    });
}

// Writes the meeting from both sides, and meeting again moves met_at to the new time instead of
// adding rows. RecordWin later looks for these rows.
Expected<Done> SqliteSocialStore::RecordMeeting(std::int64_t a, std::int64_t b, std::int64_t now) {
    return Writing<Done>("RecordMeeting", [&](SqliteDb& db) -> Expected<Done> {
        Statement write(db.Handle(),
            "INSERT INTO room_meetings(a, b, met_at) VALUES(?1, ?2, ?3), (?2, ?1, ?3) "
            "ON CONFLICT(a, b) DO UPDATE SET met_at = excluded.met_at");
        if (write.Valid()) write.Bind(1, a).Bind(2, b).Bind(3, now);
        if (auto done = Change(db, "record meeting", write); !done) return StoreError{done.Error()};
        return Done{};
    });
}

// Counts a win only if the two met at `since` or later, the limit included. The first call removes
// the meeting and returns true; a second returns false until RecordMeeting runs again. False
// therefore means that nothing was counted, not that storage failed.
Expected<bool> SqliteSocialStore::RecordWin(std::int64_t winner, std::int64_t loser, std::int64_t since) {
    return Writing<bool>("RecordWin", [&](SqliteDb& db) -> Expected<bool> {
        // A meeting pays for one win: both sides' records of it go.
        Statement take(db.Handle(),
            "DELETE FROM room_meetings WHERE ((a = ?1 AND b = ?2) OR (a = ?2 AND b = ?1)) AND met_at >= ?3");
        if (take.Valid()) take.Bind(1, winner).Bind(2, loser).Bind(3, since);
        auto met = Change(db, "take meeting", take);
        if (!met) return StoreError{met.Error()};
        if (!*met) return false;
        // The first win over this opponent inserts a 1, and later ones add to it. The pair is
        // ordered, so wins in the other direction have their own row.
        Statement add(db.Handle(),
            "INSERT INTO scoreboard(winner, loser, wins) VALUES(?1, ?2, 1) "
            "ON CONFLICT(winner, loser) DO UPDATE SET wins = wins + 1");
        if (add.Valid()) add.Bind(1, winner).Bind(2, loser);
        if (auto added = Change(db, "add win", add); !added) return StoreError{added.Error()};
        return true;
    });
}

Expected<HeadToHead> SqliteSocialStore::Wins(std::int64_t me, std::int64_t other) {
    return Reading<HeadToHead>([&](SqliteDb& db) -> Expected<HeadToHead> {
        // Gives `me`'s wins over `other` first, then the reverse. COALESCE turns a missing
        // scoreboard row into 0, so the query yields one row even for players who never won
        // against each other, and anything but a row below is a failure.
        Statement read(db.Handle(),
            "SELECT COALESCE((SELECT wins FROM scoreboard WHERE winner = ?1 AND loser = ?2), 0), "
            "COALESCE((SELECT wins FROM scoreboard WHERE winner = ?2 AND loser = ?1), 0)");
        if (!read.Valid()) return Fail(db, "read scoreboard");
        read.Bind(1, me).Bind(2, other);
        if (read.Step() != SQLITE_ROW) return Fail(db, "read scoreboard");
        return HeadToHead{read.Int(0), read.Int(1)};
    });
}

Expected<std::vector<LeaderboardEntry>> SqliteSocialStore::LeaderboardPage(std::string_view game, std::size_t limit,
                                                                          std::size_t offset) {
    return Reading<std::vector<LeaderboardEntry>>([&](SqliteDb& db) -> Expected<std::vector<LeaderboardEntry>> {
        // Equal scores rank by who reached them first, then by account id. That leaves no ties, so
        // pages neither overlap nor skip entries while the table stays unchanged. A limit of 20
        // with offset 40 gives places 41 to 60, and an offset past the end gives an empty page.
        Statement read(db.Handle(),
            "SELECT account_id, CAST(score AS TEXT) FROM leaderboard WHERE game = ?1 "
            "ORDER BY score DESC, reached_at, account_id LIMIT ?2 OFFSET ?3");
        if (!read.Valid()) return Fail(db, "read leaderboard");
        read.Bind(1, game).Bind(2, Count(limit)).Bind(3, Count(offset));
        std::vector<LeaderboardEntry> out;
        for (;;) {
            const int rc = read.Step();
            if (rc == SQLITE_DONE) return out;
            if (rc != SQLITE_ROW) return Fail(db, "read leaderboard");
            out.push_back({read.Int(0), std::strtod(read.Text(1).c_str(), nullptr)});
        }
    });
}

}  // namespace server
