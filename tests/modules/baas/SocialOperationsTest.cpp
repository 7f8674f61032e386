// The friends, challenge, scoreboard and leaderboard operations against canned replies:
// the form each one sends, their own error rules, and the reading of their records.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "CannedBackend.h"

namespace Tovaro::BaaS::testing {
namespace {

// Checks the client half of the social operations without a real backend: a canned reply is set,
// an operation is called, and either the form it sent or the record it handed back is compared. A
// reply set with fixture.Reply keeps answering until the next one replaces it, so several
// operations can be tried against the same body. One test covers paths and fields, one covers how
// an error code is read by different operations, and one covers nested records and a malformed
// list.
class SocialOperations : public CannedBackend {
protected:
    template <class Req>
    static Req For(std::string playerId) {
        Req r;
        r.PlayerId = std::move(playerId);
        return r;
    }

    // The Error of the operation's reply to an empty request.
    template <class Req, class R>
    Error ErrorOf(void (*operation)(const Req&, ProcessApiCallback<R>)) {
        // Req and R are both deduced from the function's address, so passing &API::FriendAdd is
        // enough to pick the request and reply types.
        auto reply = Call<R>([&](auto cb) { operation(Req{}, cb); });
        // A call that gets no reply also comes back as Unkonw.
        return reply ? reply->Error : Error::Unkonw;
    }
};

TEST_F(SocialOperations, EachOperationSendsItsFieldsInOrder) {
    fixture.Reply(200, R"({"isError":false})");
    struct Case {
        // Kept as a closure and run later in the loop, so that one request is sent and checked
        // before the next starts. The closures refer to the locals below, which must outlive the
        // loop.
        std::function<void()> send;
        std::string path;
        platform::FormFields fields;
    };
    GetFriendsPinsLocationsRequest pins;
    // The second friend has no picture and is sent with an empty Avatar, not without one. Display
    // names are left out of the JSON altogether.
    pins.Friends = {{"11", "هدى", "https://pics.example/11.png"}, {"12", "Ali", std::nullopt}};
    GetFriendsRequest friends;
    friends.FacebookFriends = "11,12";
    SendPlayerChallengeRequest normal;
    normal.PlayerId = "7";
    // Differs from normal in IsDouble alone: false leaves the field out of the form, true sends it
    // as "1".
    SendPlayerChallengeRequest twice = normal;
    twice.IsDouble = true;
    FriendRequestResponseRequest rejectFriend;
    rejectFriend.PlayerId = "8";
    rejectFriend.Type = FriendRequestType::reject;
    // Type is left at its default here, and the form is still expected to carry "accept".
    RespondToAChallengeRequestRequest accept;
    accept.PlayerId = "9";
    NotifyFriendRequest notify;
    // This PlayerId is a number, unlike the string ids of the other requests, and goes out as the
    // text "42".
    notify.PlayerId = 42;
    // Limit is not set, so the expected "20" is the request's default, sent along with the chosen
    // page.
    LeaderBoardRequest board;
    board.Page = 3;
    PlayerSearchRequest search;
    search.Keywords = "أحمد";
    // A generic lambda, so the one object fits the callback type of every operation in the table.
    auto ignore = [](const auto&) {};
    // GetFriends and GetAllFriends share one path; the second sends no fields of its own.
    const std::vector<Case> cases{
        {[&] { API::GetFriendsPinsLocations(pins, ignore); }, "player/friend/pins.php",
         {{"Friends", R"([{"Avatar":"https://pics.example/11.png", "ProfileId":"11"}, {"Avatar":"", "ProfileId":"12"}])"}}},
        {[&] { API::GetFriends(friends, ignore); }, "player/friend/friends_list.php", {{"FacebookFriends", "11,12"}}},
        {[&] { API::GetAllFriends({}, ignore); }, "player/friend/friends_list.php", {}},
        {[&] { API::FriendAdd(For<FriendAddRequest>("5"), ignore); }, "player/friend/add.php", {{"PlayerId", "5"}}},
        {[&] { API::FriendRequestResponse(rejectFriend, ignore); }, "player/friend/response.php",
         {{"PlayerId", "8"}, {"Type", "reject"}}},
        {[&] { API::FriendRequestsList({}, ignore); }, "player/friend/friend_requests.php", {}},
        {[&] { API::NotifyFriend(notify, ignore); }, "player/friend/notify.php", {{"PlayerId", "42"}}},
        {[&] { API::PlayerSearch(search, ignore); }, "player/search.php", {{"Keywords", "أحمد"}}},
        {[&] { API::SendPlayerChallenge(normal, ignore); }, "player/challenge/add.php", {{"PlayerId", "7"}}},
        {[&] { API::SendPlayerChallenge(twice, ignore); }, "player/challenge/add.php",
         {{"PlayerId", "7"}, {"IsDouble", "1"}}},
        {[&] { API::GetPlayerChallengeStatus(For<GetPlayerChallengeStatusRequest>("7"), ignore); }, "player/challenge/status.php",
         {{"PlayerId", "7"}}},
        {[&] { API::CheckForSomeChallange({}, ignore); }, "player/challenge/check_for_challenge.php", {}},
        {[&] { API::RespondToAChallengeRequest(accept, ignore); }, "player/challenge/response.php",
         {{"PlayerId", "9"}, {"Type", "accept"}}},
        {[&] { API::GetScoreBoard(For<GetScoreBoardRequest>("7"), ignore); }, "player/scoreboard/get.php", {{"PlayerId", "7"}}},
        {[&] { API::WonScoreBoard(For<WonScoreBoardRequest>("7"), ignore); }, "player/scoreboard/won.php", {{"PlayerId", "7"}}},
        {[&] { API::LeaderBoard(board, ignore); }, "leaderboard/list.php", {{"Limit", "20"}, {"Page", "3"}}},
    };
    for (const auto& c : cases) {
        // Counted before sending, so the wait below ends on this case's request and not on one
        // from an earlier case.
        const auto before = fixture.Requests().size();
        c.send();
        ASSERT_TRUE(Pump([&] { return fixture.Requests().size() > before; })) << c.path;
        Settle();
        ExpectSent(c.path, c.fields);
    }
}

TEST_F(SocialOperations, OwnErrorRulesApplyOnTopOfTheCommonOnes) {
    // Sets a failure that stays in force until the next call of this lambda. The parameter is
    // PlayerId throughout, so the error type is what varies.
    auto reply = [&](const char* type) {
        fixture.Reply(200, std::string(R"({"isError":true,"ErrorType":")") + type + R"(","ErrorParameter":"PlayerId"})");
    };
    reply("already_friends");
    EXPECT_EQ(ErrorOf(&API::FriendAdd), Error::AlreadyFriends);
    EXPECT_EQ(ErrorOf(&API::FriendRequestResponse), Error::AlreadyFriends);
    reply("already_requested");
    EXPECT_EQ(ErrorOf(&API::FriendAdd), Error::AlreadyRequested);
    // FriendAdd has a rule for already_requested and this operation has none, so the same reply
    // gives AlreadyRequested there and Unkonw here.
    EXPECT_EQ(ErrorOf(&API::FriendRequestResponse), Error::Unkonw);
    reply("no_friend_request_found");
    EXPECT_EQ(ErrorOf(&API::FriendRequestResponse), Error::NoFriendRequestFound);
    reply("request_not_found");
    EXPECT_EQ(ErrorOf(&API::GetPlayerChallengeStatus), Error::RequestNotFound);
    EXPECT_EQ(ErrorOf(&API::RespondToAChallengeRequest), Error::RequestNotFound);
    // request_not_found means something to the two operations above but not to this one, whose own
    // code is no_challenger_found.
    EXPECT_EQ(ErrorOf(&API::CheckForSomeChallange), Error::Unkonw);
    reply("already_responded");
    EXPECT_EQ(ErrorOf(&API::RespondToAChallengeRequest), Error::AlreadyResponded);
    reply("no_challenger_found");
    EXPECT_EQ(ErrorOf(&API::CheckForSomeChallange), Error::NoChallengerFound);
    reply("wrong");
    // With PlayerId as the parameter, "wrong" reads as WrongDataPassed; the transport tests show
    // the same type with Token giving InvalidToken.
    EXPECT_EQ(ErrorOf(&API::WonScoreBoard), Error::WrongDataPassed);

    // Codes the callers read themselves stay as the backend sent them.
    fixture.Reply(200, R"({"isError":true,"ErrorType":"groups_mismatch","ErrorParameter":"friend_group"})");
    auto sent = Call<SendPlayerChallengeResult>([](auto cb) { API::SendPlayerChallenge({}, cb); });
    EXPECT_EQ(sent->Error, Error::Unkonw);
    EXPECT_EQ(sent->ErrorType, "groups_mismatch");
    EXPECT_EQ(sent->ErrorParameter, "friend_group");
}

TEST_F(SocialOperations, RecordsReadTheirNestedPlayers) {
    fixture.Reply(200, R"({"isError":false,"Results":[{"Player":{"BaseId":"3","Id":"4","ProfileId":"11",
        "DisplayName":"هدى","Avatar":"https://pics.example/11.png","Rank":2,"Data":{},"isOnline":true,
        "lastActiveSince":0,"isAvailable":false},"PersonalScore":41,"Order":21}]})");
    auto board = Call<LeaderBoardResult>([](auto cb) { API::LeaderBoard({}, cb); });
    ASSERT_FALSE(board->isError) << board->ErrorDescription;
    ASSERT_EQ(board->Results.size(), 1u);
    EXPECT_EQ(board->Results[0].Player.Id, "4");
    EXPECT_EQ(board->Results[0].Player.DisplayName, "هدى");
    EXPECT_TRUE(board->Results[0].Player.isOnline);
    EXPECT_FALSE(board->Results[0].Player.isAvailable);
    EXPECT_EQ(board->Results[0].PersonalScore, 41);
    // The row is the first in the list yet has Order 21, so the rank is taken from the reply and
    // not from its position.
    EXPECT_EQ(board->Results[0].Order, 21);

    // This body has no isError field, and its records are still read. Each entry holds Data and
    // Info side by side.
    fixture.Reply(200, R"({"PlayersData":[{"Data":{"castle_node":"node_3_7","persoal_score":41.5},"Info":{"Id":"4"}}]})");
    auto pins = Call<GetFriendsPinsLocationsResult>([](auto cb) { API::GetFriendsPinsLocations({}, cb); });
    ASSERT_EQ(pins->PlayersData.size(), 1u);
    EXPECT_EQ(pins->PlayersData[0].Data.castle_node, "node_3_7");
    EXPECT_FLOAT_EQ(pins->PlayersData[0].Data.persoal_score, 41.5f);
    EXPECT_EQ(pins->PlayersData[0].Info.Id, "4");

    // A friends list of the wrong shape never reaches the caller as a list.
    fixture.Reply(200, R"({"isError":false,"Friends":{"Id":"4"}})");
    auto friends = Call<GetFriendsResult>([](auto cb) { API::GetFriends({}, cb); });
    // The body itself says isError false; the wrong type of Friends overrides that and turns the
    // reply into a failure.
    EXPECT_TRUE(friends->isError);
    EXPECT_EQ(friends->Error, Error::ServiceNotAvailable);
    EXPECT_TRUE(friends->Friends.empty());
}

}  // namespace
}  // namespace Tovaro::BaaS::testing
