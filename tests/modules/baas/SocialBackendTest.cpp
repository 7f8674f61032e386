// The friends, challenge, scoreboard and leaderboard operations end to end: the real
// client against the reference backend on a loopback port, two players taking turns on
// one client as two phones would.
#include <gtest/gtest.h>

#include "CloudBackend.h"

namespace Tovaro::BaaS::testing {
namespace {

// Plays two people against the reference backend through one client. NewPlayer logs an account in,
// names it and keeps its id and token as a Phone; On puts a Phone's token back into the session,
// so the calls that follow act as that player; For builds a request aimed at the other one. The
// session holds one token at a time, so a test has to switch with On before it acts or reads for
// the other side. What one player does is then checked through what the other one is told.
struct Phone {
    std::string token;
    std::string id;
};

class SocialBackend : public CloudBackend {
protected:
    // A device login under a name unique to this test.
    Phone NewPlayer(const std::string& name) {
        // The test's own name goes into the login id, so two tests that both pick the same player
        // name still get separate accounts in the shared database.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Phone p;
        p.id = LoginAs("social-" + test + "-" + name);
        // Copied at once, because the next NewPlayer logs in over the same session and replaces
        // this token.
        p.token = API::PlayerToken().value_or("");
        // The rename runs under the token just received, so it must come after the login. Tests
        // later look for this exact name in lists and searches.
        UpdateDisplayNameRequest rename;
        rename.DisplayName = name;
        auto renamed = Call<UpdateDisplayNameResult>([&](auto cb) { API::UpdateDisplayName(rename, cb); });
        // Tests that a reply exists before reading it, in the message as well. EXPECT is used
        // because ASSERT cannot return from a function that yields a Phone.
        EXPECT_TRUE(renamed && !renamed->isError) << (renamed ? renamed->ErrorDescription : "no reply");
        return p;
    }
    // Swaps the token alone. Other session state, such as PlayerId, is left as it was, so tests
    // compare against Phone::id.
    void On(const Phone& p) { API::Session()->PlayerToken = p.token; }

    // Works for any request type with a PlayerId; the remaining fields keep their defaults unless
    // the test sets them.
    template <class Req>
    static Req For(const Phone& other) {
        Req r;
        r.PlayerId = other.id;
        return r;
    }
};

TEST_F(SocialBackend, FriendsAskAnswerAndSeeEachOther) {
    const Phone a = NewPlayer("منى"), b = NewPlayer("سمر");
    // Needed although a was made first: b logged in last, so the session still carries b's token.
    On(a);
    EXPECT_FALSE(Call<FriendAddResult>([&](auto cb) { API::FriendAdd(For<FriendAddRequest>(b), cb); })->isError);
    EXPECT_EQ(Call<FriendAddResult>([&](auto cb) { API::FriendAdd(For<FriendAddRequest>(b), cb); })->Error,
              Error::AlreadyRequested);
    On(b);
    auto asked = Call<FriendRequestsListResult>([](auto cb) { API::FriendRequestsList({}, cb); });
    // One entry, not two: the repeated ask that was refused has left no second request behind.
    ASSERT_EQ(asked->Result.size(), 1u);
    EXPECT_EQ(asked->Result[0].DisplayName, "منى");
    // An answer names the player who asked. Type stays at its default, which accepts: the same
    // answer sent again gets AlreadyFriends.
    EXPECT_FALSE(Call<FriendRequestResponseResult>([&](auto cb) {
                     API::FriendRequestResponse(For<FriendRequestResponseRequest>(a), cb);
                 })->isError);
    EXPECT_EQ(Call<FriendRequestResponseResult>([&](auto cb) {
                  API::FriendRequestResponse(For<FriendRequestResponseRequest>(a), cb);
              })->Error,
              Error::AlreadyFriends);

    On(a);
    GetFriendsRequest request;
    request.SceneBased = true;
    auto friends = Call<GetFriendsResult>([&](auto cb) { API::GetAllFriends(request, cb); });
    ASSERT_FALSE(friends->isError) << friends->ErrorDescription;
    ASSERT_EQ(friends->Friends.size(), 1u);
    EXPECT_EQ(friends->Friends[0].Id, b.id);
    EXPECT_EQ(friends->Friends[0].DisplayName, "سمر");
    EXPECT_TRUE(friends->Friends[0].isOnline);
    EXPECT_TRUE(friends->Friends[0].isAvailable);

    PlayerSearchRequest search;
    search.Keywords = "سمر";
    auto found = Call<PlayerSearchResult>([&](auto cb) { API::PlayerSearch(search, cb); });
    // A single hit requires that no other account in the shared database matches this name.
    ASSERT_EQ(found->Result.size(), 1u);
    EXPECT_EQ(found->Result[0].Id, b.id);
}

TEST_F(SocialBackend, AChallengeIsFoundAnsweredOnceOrExpires) {
    const Phone a = NewPlayer("جمال"), b = NewPlayer("كمال");
    On(a);
    auto challenge = For<SendPlayerChallengeRequest>(b);
    challenge.IsDouble = true;
    EXPECT_FALSE(Call<SendPlayerChallengeResult>([&](auto cb) { API::SendPlayerChallenge(challenge, cb); })->isError);
    // Asks about the challenge sent to b as whoever the session holds, so it is called only after
    // On(a).
    auto status = [&] {
        return *Call<GetPlayerChallengeStatusResult>(
            [&](auto cb) { API::GetPlayerChallengeStatus(For<GetPlayerChallengeStatusRequest>(b), cb); });
    };
    EXPECT_EQ(status().Status, "pending");

    On(b);
    auto found = Call<CheckForSomeChallangeResult>([](auto cb) { API::CheckForSomeChallange({}, cb); });
    ASSERT_FALSE(found->isError) << found->ErrorDescription;
    EXPECT_EQ(found->Player.Id, a.id);
    EXPECT_EQ(found->Player.DisplayName, "جمال");
    EXPECT_TRUE(found->IsDouble);
    // Names the challenger a, just as a's request named b. The same object is sent three times:
    // accepted, refused as a repeat, and refused after expiry.
    auto answer = For<RespondToAChallengeRequestRequest>(a);
    answer.Type = ChallengeRequestType::accept;
    EXPECT_FALSE(Call<RespondToAChallengeRequestResult>(
                     [&](auto cb) { API::RespondToAChallengeRequest(answer, cb); })->isError);
    EXPECT_EQ(Call<RespondToAChallengeRequestResult>([&](auto cb) { API::RespondToAChallengeRequest(answer, cb); })
                  ->Error,
              Error::AlreadyResponded);
    On(a);
    EXPECT_EQ(status().Status, "accept");

    challenge.IsDouble = false;
    EXPECT_FALSE(Call<SendPlayerChallengeResult>([&](auto cb) { API::SendPlayerChallenge(challenge, cb); })->isError);
    // Moves the backend's clock forward instead of sleeping; 121 seconds turn the unanswered
    // challenge from pending to expired.
    serverNow += 121;
    EXPECT_EQ(status().Status, "expired");
    On(b);
    EXPECT_EQ(Call<CheckForSomeChallangeResult>([](auto cb) { API::CheckForSomeChallange({}, cb); })->Error,
              Error::NoChallengerFound);
    // The error is RequestNotFound, not AlreadyResponded: the newer, expired challenge counts
    // here, not the older one that b did answer.
    EXPECT_EQ(Call<RespondToAChallengeRequestResult>([&](auto cb) { API::RespondToAChallengeRequest(answer, cb); })
                  ->Error,
              Error::RequestNotFound);
}

TEST_F(SocialBackend, WinsAreKeptAfterASharedRoomAndRecordsAreRanked) {
    const Phone a = NewPlayer("ثامر"), b = NewPlayer("ثائر");
    auto won = [&] {
        return *Call<WonScoreBoardResult>([&](auto cb) { API::WonScoreBoard(For<WonScoreBoardRequest>(b), cb); });
    };
    On(a);
    EXPECT_EQ(won().Error, Error::WrongDataPassed) << "no shared room: no win";
    JoinRoomRequest room;
    room.RoomName = "duel-" + a.id + "-" + b.id;
    // Both must join the same room before the win is accepted. The loop ends with b's token in the
    // session, hence the On(a) after it.
    for (const Phone* p : {&a, &b}) {
        On(*p);
        EXPECT_FALSE(Call<JoinRoomResult>([&](auto cb) { API::JoinRoom(room, cb); })->isError);
    }
    On(a);
    EXPECT_FALSE(won().isError);
    auto board = Call<GetScoreBoardResult>([&](auto cb) { API::GetScoreBoard(For<GetScoreBoardRequest>(b), cb); });
    // Counted from the caller's side. The refused attempt before the room was joined added
    // nothing, so the total is 1 and not 2.
    EXPECT_EQ(board->Mine, 1);
    EXPECT_EQ(board->Opponent, 0);

    // Records far above anything else in the suite's shared database rank first.
    for (const auto& [p, score] : {std::pair(&a, 900000.0f), std::pair(&b, 900001.0f)}) {
        On(*p);
        UpdatePlayerDataRequest data;
        data.Data.castle_node = "node_1_2";
        // A float holds whole numbers exactly up to 16777216, so 900000 and 900001 stay distinct
        // and can be compared as integers below.
        data.Data.persoal_score = score;
        EXPECT_FALSE(Call<UpdatePlayerDataResult>([&](auto cb) { API::UpdatePlayerData(data, cb); })->isError);
    }
    LeaderBoardRequest first;
    first.Limit = 2;
    auto top = Call<LeaderBoardResult>([&](auto cb) { API::LeaderBoard(first, cb); });
    ASSERT_FALSE(top->isError) << top->ErrorDescription;
    ASSERT_EQ(top->Results.size(), 2u);
    // b comes first with 900001 although a's 900000 was stored earlier: the score decides, and
    // Order counts from 1.
    EXPECT_EQ(top->Results[0].Player.Id, b.id);
    EXPECT_EQ(top->Results[0].PersonalScore, 900001);
    EXPECT_EQ(top->Results[0].Order, 1);
    EXPECT_EQ(top->Results[1].Player.Id, a.id);
    EXPECT_EQ(top->Results[1].Order, 2);
    // A limit of 51 is refused with an error rather than cut down to a smaller page.
    first.Limit = 51;
    EXPECT_EQ(Call<LeaderBoardResult>([&](auto cb) { API::LeaderBoard(first, cb); })->Error, Error::WrongDataPassed);
}

}  // namespace
}  // namespace Tovaro::BaaS::testing
