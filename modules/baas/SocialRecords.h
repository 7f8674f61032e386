#pragma once
// Request and result records of the friends, friend-challenge, scoreboard and
// leaderboard endpoints, with the friend-request and challenge answers sent by name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/baas/PlayerRecords.h"
#include "modules/baas/Request.h"
#include "modules/baas/Result.h"
#include "modules/social/SocialProfile.h"

namespace Tovaro::BaaS {

enum class FriendRequestType : int32_t { accept = 0, reject = 1 };
// Its names are also the values of a challenge's Status in replies.
enum class ChallengeRequestType : int32_t { pending = 0, accept = 1, reject = 2, expired = 3 };

std::string_view FriendRequestTypeName(FriendRequestType type);
std::string_view ChallengeRequestTypeName(ChallengeRequestType type);

// A friend in the friends list: a player record and nothing more. (The game's vocabulary
// calls it "friend", a word C++ keeps for itself.)
struct Friend : player {};

struct playerPinData {
    VornaPlayerData Data;
    player Info;

    void Read(JsonFields& f) { f("Data", Data)("Info", Info); }
};

struct LeaderBoardDataRow {
    player Player;
    int32_t PersonalScore = 0;
    int32_t Order = 0;  // the rank in the whole list, from 1

    void Read(JsonFields& f) { f("Player", Player)("PersonalScore", PersonalScore)("Order", Order); }
};

struct GetFriendsPinsLocationsRequest : request {
    std::vector<Social::SocialProfile> Friends;
    // "Friends": [{"Avatar": ..., "ProfileId": ...}, ...] in the list's order.
    std::string FriendsJsonText() const;
};

struct GetFriendsRequest : request {
    std::optional<std::string> FacebookFriends;  // profile ids joined with ","
};

struct FriendAddRequest : request {
    std::string PlayerId;
};

struct FriendRequestResponseRequest : request {
    std::string PlayerId;
    FriendRequestType Type = FriendRequestType::accept;
};

struct FriendRequestsListRequest : request {};

struct NotifyFriendRequest : request {
    int32_t PlayerId = 0;
};

struct PlayerSearchRequest : request {
    std::string Keywords;
};

struct SendPlayerChallengeRequest : request {
    std::string PlayerId;
    bool IsDouble = false;
};

struct GetPlayerChallengeStatusRequest : request {
    std::string PlayerId;
};

struct CheckForSomeChallangeRequest : request {};

struct RespondToAChallengeRequestRequest : request {
    std::string PlayerId;  // the challenger's Id
    ChallengeRequestType Type = ChallengeRequestType::accept;
};

struct GetScoreBoardRequest : request {
    std::string PlayerId;
};

struct WonScoreBoardRequest : request {
    std::string PlayerId;
};

struct LeaderBoardRequest : request {
    int32_t Limit = 20;
    int32_t Page = 1;  // from 1
};

struct GetFriendsPinsLocationsResult : result {
    static constexpr std::string_view TypeName = "GetFriendsPinsLocationsResult";

    std::vector<playerPinData> PlayersData;

    void Read(JsonFields& f) {
        result::Read(f);
        f("PlayersData", PlayersData);
    }
};

struct GetFriendsResult : result {
    static constexpr std::string_view TypeName = "GetFriendsResult";

    std::vector<Friend> Friends;

    void Read(JsonFields& f) {
        result::Read(f);
        f("Friends", Friends);
    }
};

// The shape of the friend-request list and of the player search.
struct PlayerListResult : result {
    std::vector<player> Result;

    void Read(JsonFields& f) {
        result::Read(f);
        f("Result", Result);
    }
};

struct FriendRequestsListResult : PlayerListResult {
    static constexpr std::string_view TypeName = "FriendRequestsListResult";
};

struct PlayerSearchResult : PlayerListResult {
    static constexpr std::string_view TypeName = "PlayerSearchResult";
};

struct GetPlayerChallengeStatusResult : result {
    static constexpr std::string_view TypeName = "GetPlayerChallengeStatusResult";

    std::string Status;        // "pending", "accept", "reject" or "expired"
    int32_t ExpiresAfter = 0;  // seconds a pending challenge has left

    void Read(JsonFields& f) {
        result::Read(f);
        f("Status", Status)("ExpiresAfter", ExpiresAfter);
    }
};

struct CheckForSomeChallangeResult : result {
    static constexpr std::string_view TypeName = "CheckForSomeChallangeResult";

    player Player;  // the challenger
    bool IsDouble = false;

    void Read(JsonFields& f) {
        result::Read(f);
        f("Player", Player)("IsDouble", IsDouble);
    }
};

struct GetScoreBoardResult : result {
    static constexpr std::string_view TypeName = "GetScoreBoardResult";

    int32_t Mine = 0;      // the asking player's wins against the other
    int32_t Opponent = 0;  // the other's wins against the asking player

    void Read(JsonFields& f) {
        result::Read(f);
        f("Mine", Mine)("Opponent", Opponent);
    }
};

struct LeaderBoardResult : result {
    static constexpr std::string_view TypeName = "LeaderBoardResult";

    std::vector<LeaderBoardDataRow> Results;

    void Read(JsonFields& f) {
        result::Read(f);
        f("Results", Results);
    }
};

// The replies that carry nothing but success or failure.
struct FriendAddResult : result {
    static constexpr std::string_view TypeName = "FriendAddResult";
};
struct FriendRequestResponseResult : result {
    static constexpr std::string_view TypeName = "FriendRequestResponseResult";
};
struct NotifyFriendResult : result {
    static constexpr std::string_view TypeName = "NotifyFriendResult";
};
struct SendPlayerChallengeResult : result {
    static constexpr std::string_view TypeName = "SendPlayerChallengeResult";
};
struct RespondToAChallengeRequestResult : result {
    static constexpr std::string_view TypeName = "RespondToAChallengeRequestResult";
};
struct WonScoreBoardResult : result {
    static constexpr std::string_view TypeName = "WonScoreBoardResult";
};

}  // namespace Tovaro::BaaS
