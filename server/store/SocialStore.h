#pragma once
// What the backend keeps between players: friendships and friend requests, waiting
// notifications, friend challenges, who met whom in a room, the head-to-head scoreboard
// and the leaderboard, plus the account views the friends lists are drawn from. Kept
// apart from Storage and PlayerStateStore so that each can move to another database on
// its own. Implementations are thread-safe.
//
// Challenges, meetings and the scoreboard are between players, not accounts: they are
// keyed by base account ids, so a player's device account and social account share them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/Expected.h"
#include "server/store/PlayerStateStore.h"

namespace server {

// An account as other players see it, with the game's player data when it has any.
struct PlayerCard {
    std::int64_t id = 0;
    std::int64_t baseId = 0;
    std::string profileId;  // empty for a device account
    std::string displayName;
    std::string avatar;
    int rank = 0;
    std::int64_t lastLoginAt = 0;
    std::string group;  // the compatibility group of its last device login (or its base's)
    bool hasPushToken = false;
    std::optional<PlayerData> data;
};

enum class FriendAddOutcome { Requested, BecameFriends, AlreadyFriends, AlreadyRequested };
enum class FriendAnswerOutcome { Accepted, Rejected, AlreadyFriends, NoRequest };

namespace challenge_status {
inline constexpr std::string_view kPending = "pending";
inline constexpr std::string_view kAccept = "accept";
inline constexpr std::string_view kReject = "reject";
inline constexpr std::string_view kExpired = "expired";
}  // namespace challenge_status

struct Challenge {
    std::int64_t fromAccount = 0;  // the account the challenger sent it from
    bool isDouble = false;
    std::string status;  // pending, accept or reject as stored; expiry is the caller's to read
    std::int64_t expiresAt = 0;
};

enum class ChallengeAnswerOutcome { Answered, NotFound, Expired, AlreadyResponded };

struct HeadToHead {
    std::int64_t mine = 0;
    std::int64_t theirs = 0;
};

struct LeaderboardEntry {
    std::int64_t accountId = 0;
    double score = 0;
};

class SocialStore {
public:
    virtual ~SocialStore() = default;

    // The cards of those of the ids that name accounts, in no particular order.
    virtual Expected<std::vector<PlayerCard>> Cards(std::span<const std::int64_t> ids, std::string_view game) = 0;
    // The accounts linked to those social profiles (profiles nobody plays with are skipped).
    virtual Expected<std::vector<std::int64_t>> AccountsOfProfiles(std::span<const std::string> profileIds) = 0;

    virtual Expected<std::vector<std::int64_t>> Friends(std::int64_t accountId) = 0;
    virtual Expected<bool> AreFriends(std::int64_t a, std::int64_t b) = 0;
    // A request from `from` to `to`; when `to` had asked `from` already, they become friends.
    virtual Expected<FriendAddOutcome> RequestFriend(std::int64_t from, std::int64_t to, std::int64_t now) = 0;
    // Who asked `to` to be friends, oldest request first.
    virtual Expected<std::vector<std::int64_t>> FriendRequests(std::int64_t to) = 0;
    virtual Expected<FriendAnswerOutcome> AnswerFriendRequest(std::int64_t to, std::int64_t from, bool accept,
                                                              std::int64_t now) = 0;

    // Keeps one waiting notification per sender, receiver and kind for the push service.
    virtual Expected<Done> AddNotification(std::int64_t from, std::int64_t to, std::string_view kind,
                                           std::int64_t now) = 0;

    // Accounts whose display name's search key holds `key`, exact and prefix matches first.
    virtual Expected<std::vector<std::int64_t>> Search(std::string_view key, std::int64_t excluded,
                                                       std::size_t limit) = 0;

    // A new challenge from one player to another; it replaces one still pending between
    // them in that direction, so there is at most one.
    virtual Expected<Done> SendChallenge(std::int64_t fromBase, std::int64_t toBase, std::int64_t fromAccount,
                                         bool isDouble, std::int64_t now, std::int64_t expiresAt) = 0;
    // The newest challenge from one player to the other.
    virtual Expected<std::optional<Challenge>> LatestChallenge(std::int64_t fromBase, std::int64_t toBase) = 0;
    // The oldest challenge addressed to the player that is pending and not expired at `now`.
    virtual Expected<std::optional<Challenge>> OldestWaitingChallenge(std::int64_t toBase, std::int64_t now) = 0;
    // Answers the newest challenge from `fromBase` to `toBase`, once.
    virtual Expected<ChallengeAnswerOutcome> AnswerChallenge(std::int64_t fromBase, std::int64_t toBase, bool accept,
                                                             std::int64_t now) = 0;

    // The two players were in one room at `now`.
    virtual Expected<Done> RecordMeeting(std::int64_t a, std::int64_t b, std::int64_t now) = 0;
    // One win of `winner` over `loser`, taken against a meeting since `since`, which it
    // uses up; false when there is none.
    virtual Expected<bool> RecordWin(std::int64_t winner, std::int64_t loser, std::int64_t since) = 0;
    virtual Expected<HeadToHead> Wins(std::int64_t me, std::int64_t other) = 0;

    // Ranked by score, ties by who reached it first.
    virtual Expected<std::vector<LeaderboardEntry>> LeaderboardPage(std::string_view game, std::size_t limit,
                                                                    std::size_t offset) = 0;
};

}  // namespace server
