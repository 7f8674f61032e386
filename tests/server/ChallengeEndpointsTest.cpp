// Friend challenges from sending to their answer or expiry, and who may see and answer
// them; the head-to-head scoreboard; the leaderboard.
#include <gmock/gmock.h>

#include "SocialEndpointsFixture.h"

namespace servertest {
namespace {

using ::testing::ElementsAre;

// Wraps the calls that follow a sent challenge. The first argument is the player who calls, and
// the second travels as PlayerId; sending stays spelled out in the tests because its parameters
// vary.
class ChallengeEndpointsTest : public SocialEndpointsFixture {
protected:
    nlohmann::json Status(const TestPlayer& from, const TestPlayer& to) {
        return As(from, "player/challenge/status.php", {{"PlayerId", to.id}});
    }
    nlohmann::json Check(const TestPlayer& who) { return As(who, "player/challenge/check_for_challenge.php"); }
    // The challenge is found from the two players alone: the caller is the one challenged and
    // PlayerId names the challenger. No challenge id is involved, which works because a pair has
    // at most one pending challenge.
    nlohmann::json Answer(const TestPlayer& who, const TestPlayer& challenger, const std::string& type) {
        return As(who, "player/challenge/response.php", {{"PlayerId", challenger.id}, {"Type", type}});
    }
};

TEST_F(ChallengeEndpointsTest, AChallengeIsPendingUntilAnsweredOnceByTheOneChallenged) {
    const auto a = Device("عمر"), b = Device("خالد"), c = Device("سعد");
    ExpectError(Status(a, b), "request_not_found", "PlayerId");
    ExpectError(Check(b), "no_challenger_found", "");
    ExpectOk(As(a, "player/challenge/add.php", {{"PlayerId", b.id}, {"IsDouble", "1"}}));
    auto status = Status(a, b);
    EXPECT_EQ(status["Status"], "pending");
    // now_ has not moved since the challenge was sent, so its whole lifetime of 120 is left.
    EXPECT_EQ(status["ExpiresAfter"], 120);

    const auto found = Check(b);
    ExpectOk(found);
    EXPECT_EQ(found["Player"]["Id"], a.id);
    EXPECT_EQ(found["Player"]["DisplayName"], "عمر");
    EXPECT_EQ(found["IsDouble"], true);
    // Nobody but the one challenged answers it, and nobody but the two reads it.
    ExpectError(Answer(c, a, "accept"), "request_not_found", "PlayerId");
    // The sender cannot accept on the other's behalf: with the roles swapped, this looks for a
    // challenge from b to a, and there is none.
    ExpectError(Answer(a, b, "accept"), "request_not_found", "PlayerId");
    ExpectError(Status(c, b), "request_not_found", "PlayerId");
    // Status can report "expired", but a player cannot send it as an answer. The refusal leaves
    // the challenge pending, as the accept below shows.
    ExpectError(Answer(b, a, "expired"), "wrong", "Type");

    // 30 of the 120 seconds pass, so 90 remain.
    now_ += 30;
    EXPECT_EQ(Status(a, b)["ExpiresAfter"], 90);
    ExpectOk(Answer(b, a, "accept"));
    EXPECT_EQ(Status(a, b)["Status"], "accept");
    // An answered challenge is still remembered: a second answer gets already_responded, not
    // request_not_found, even when it differs from the first.
    ExpectError(Answer(b, a, "reject"), "already_responded", "PlayerId");
    ExpectError(Check(b), "no_challenger_found", "");

    // An answered challenge does not stand in the way of a new one between the same two players.
    // Leaving out IsDouble means false.
    ExpectOk(As(a, "player/challenge/add.php", {{"PlayerId", b.id}}));
    EXPECT_EQ(Check(b)["IsDouble"], false);
    ExpectOk(Answer(b, a, "reject"));
    EXPECT_EQ(Status(a, b)["Status"], "reject");
    ExpectError(As(a, "player/challenge/add.php", {{"PlayerId", b.id}, {"IsDouble", "yes"}}), "wrong", "IsDouble");
    ExpectError(As(a, "player/challenge/add.php", {{"PlayerId", a.id}}), "wrong", "PlayerId");
}

TEST_F(ChallengeEndpointsTest, AnUnansweredChallengeExpires) {
    const auto a = Device("زيد"), b = Device("يزن");
    ExpectOk(As(a, "player/challenge/add.php", {{"PlayerId", b.id}}));
    // This is the exact boundary: at 120 seconds the challenge has already expired, with
    // ExpiresAfter at 0.
    now_ += 120;
    const auto status = Status(a, b);
    EXPECT_EQ(status["Status"], "expired");
    EXPECT_EQ(status["ExpiresAfter"], 0);
    ExpectError(Check(b), "no_challenger_found", "");
    // An expired challenge is answered as if it had never been sent, unlike an answered one, which
    // gives already_responded.
    ExpectError(Answer(b, a, "accept"), "request_not_found", "PlayerId");
}

TEST_F(ChallengeEndpointsTest, OnePendingChallengePerPairAndTheOldestIsFoundFirst) {
    const auto a = Device("هادي"), b = Device("رامي"), c = Device("فادي");
    ExpectOk(As(a, "player/challenge/add.php", {{"PlayerId", b.id}}));
    // The clock steps give the challenges distinct ages: a's at 0, c's at 5 and a's second at 10.
    now_ += 5;
    ExpectOk(As(c, "player/challenge/add.php", {{"PlayerId", b.id}}));
    now_ += 5;
    ExpectOk(As(a, "player/challenge/add.php", {{"PlayerId", b.id}, {"IsDouble", "1"}}));  // replaces the first
    // a asked first, but the replacement counts from when it was sent, so c's challenge is now the
    // oldest.
    EXPECT_EQ(Check(b)["Player"]["Id"], c.id);
    ExpectOk(Answer(b, c, "reject"));
    const auto next = Check(b);
    EXPECT_EQ(next["Player"]["Id"], a.id);
    EXPECT_EQ(next["IsDouble"], true);
    // The replacement also restarts the expiry. Had a's first challenge kept its time, 110 would
    // be left here.
    EXPECT_EQ(Status(a, b)["ExpiresAfter"], 120);
    ExpectOk(Answer(b, a, "accept"));
    // Nothing is left after two answers to three sent challenges, so a's first one was replaced
    // and not merely hidden behind the second.
    ExpectError(Check(b), "no_challenger_found", "");
}

TEST_F(ChallengeEndpointsTest, ChallengesReachThePlayerWhicheverOfItsAccountsIsNamed) {
    // The play-again names the opponent's base (device) account; the opponent polls with
    // its social login.
    const auto a = Device("وليد");
    const auto device = Device("ماجد");
    const auto account = NewSocialAccount("ماجد");
    const auto login = SocialLogin(device.token, account, "ماجد");
    // value() falls back to an empty string when the login reply lacks a key, so a failed login
    // shows up in the checks below instead of as an exception here.
    const TestPlayer social{login.value("Token", ""), login.value("PlayerID", ""), account.profileId};
    // Without two different ids the rest of the test would prove nothing, so it stops here if they
    // are equal.
    ASSERT_NE(social.id, device.id);
    ExpectOk(As(a, "player/challenge/add.php", {{"PlayerId", device.id}}));
    EXPECT_EQ(Check(social)["Player"]["Id"], a.id);
    ExpectOk(Answer(social, a, "accept"));
    // The challenge was sent to the device id, yet its sender can also follow it through the
    // social id.
    EXPECT_EQ(Status(a, social)["Status"], "accept");
}

TEST_F(ChallengeEndpointsTest, PlayersOfDifferentGroupsAreToldWhoMustUpdate) {
    const auto older = Device("قديم", "2"), newer = Device("جديد", "3"), unknown = Device("مجهول", "");
    // The error field says whose group is behind: Group when it is the caller's, friend_group when
    // it is the opponent's.
    ExpectError(As(older, "player/challenge/add.php", {{"PlayerId", newer.id}}), "groups_mismatch", "Group");
    ExpectError(As(newer, "player/challenge/add.php", {{"PlayerId", older.id}}), "groups_mismatch", "friend_group");
    // An empty group is not treated as a mismatch, so this challenge goes through.
    ExpectOk(As(newer, "player/challenge/add.php", {{"PlayerId", unknown.id}}));
}

TEST_F(ChallengeEndpointsTest, AWinCountsOnlyAfterASharedRoomAndOnlyOnce) {
    const auto a = Device("سامر"), b = Device("باسل");
    // Reads the score between two players as (Mine, Opponent) from the side of `me`, so swapping
    // the arguments should mirror the pair.
    auto board = [&](const TestPlayer& me, const TestPlayer& other) {
        const auto r = As(me, "player/scoreboard/get.php", {{"PlayerId", other.id}});
        return std::pair(r["Mine"].get<int>(), r["Opponent"].get<int>());
    };
    ExpectError(As(a, "player/scoreboard/won.php", {{"PlayerId", b.id}}), "wrong", "PlayerId");
    EXPECT_EQ(board(a, b), std::pair(0, 0));

    // Puts both players in the same two-player room. The name contains now_, so meetings at
    // different times happen in different rooms.
    auto meet = [&] {
        ExpectOk(As(a, "network/join_room.php", {{"MaxPlayers", "2"}, {"RoomName", "duel" + std::to_string(now_)}}));
        ExpectOk(As(b, "network/join_room.php", {{"MaxPlayers", "2"}, {"RoomName", "duel" + std::to_string(now_)}}));
    };
    meet();
    now_ += 5 * 60;
    ExpectOk(As(a, "player/scoreboard/won.php", {{"PlayerId", b.id}}));
    // The first report uses the meeting up: neither the winner again nor the other player can
    // claim a win from it.
    ExpectError(As(a, "player/scoreboard/won.php", {{"PlayerId", b.id}}), "wrong", "PlayerId");
    ExpectError(As(b, "player/scoreboard/won.php", {{"PlayerId", a.id}}), "wrong", "PlayerId");
    EXPECT_EQ(board(a, b), std::pair(1, 0));
    EXPECT_EQ(board(b, a), std::pair(0, 1));

    meet();
    // A report 5 minutes after meeting was accepted above; one after 21 minutes comes too late and
    // needs a new meeting.
    now_ += 21 * 60;
    ExpectError(As(b, "player/scoreboard/won.php", {{"PlayerId", a.id}}), "wrong", "PlayerId");
    meet();
    ExpectOk(As(b, "player/scoreboard/won.php", {{"PlayerId", a.id}}));
    EXPECT_EQ(board(a, b), std::pair(1, 1));
}

TEST_F(ChallengeEndpointsTest, TheLeaderboardRanksByRecordThenByWhoReachedItFirst) {
    struct Entry {
        const char* name;
        int score;
    };
    std::vector<TestPlayer> players;
    for (const Entry& e : std::vector<Entry>{{"ليان", 30}, {"جنى", 50}, {"تيم", 30}, {"آدم", 10}, {"كرم", 50}}) {
        players.push_back(Device(e.name));
        ExpectOk(As(players.back(), "player/data/set.php",
                    {{"Data", R"({"castle_node":"node_1_1","persoal_score":)" + std::to_string(e.score) + "}"}}));
        // Each record is reached one second after the one before, which gives equal scores a
        // definite order.
        now_ += 1;
    }
    // Saving the same record again does not make it newer.
    ExpectOk(As(players[0], "player/data/set.php", {{"Data", R"({"castle_node":"node_1_2","persoal_score":30})"}}));

    auto page = [&](int limit, int number) {
        return As(players[0], "leaderboard/list.php",
                  {{"Limit", std::to_string(limit)}, {"Page", std::to_string(number)}})["Results"];
    };
    // Flattens a row to "name:score#order", so one comparison covers who is listed, with what
    // score and at which place.
    auto names = [](const nlohmann::json& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r["Player"]["DisplayName"].get<std::string>() + ":" +
                                                 std::to_string(r["PersonalScore"].get<int>()) + "#" +
                                                 std::to_string(r["Order"].get<int>()));
        return out;
    };
    EXPECT_THAT(names(page(2, 1)), ElementsAre("جنى:50#1", "كرم:50#2"));
    // Order counts through the whole leaderboard and does not restart on each page: with a limit
    // of 2, page 2 begins at 3.
    EXPECT_THAT(names(page(2, 2)), ElementsAre("ليان:30#3", "تيم:30#4"));
    EXPECT_THAT(names(page(2, 3)), ElementsAre("آدم:10#5"));
    // A page past the end is an empty list, not an error.
    EXPECT_TRUE(page(2, 4).empty());

    // A new record is reached now: it ranks after those who had it before.
    ExpectOk(As(players[3], "player/data/set.php", {{"Data", R"({"castle_node":"node_1_1","persoal_score":50})"}}));
    EXPECT_THAT(names(page(3, 1)), ElementsAre("جنى:50#1", "كرم:50#2", "آدم:50#3"));

    // The error names the parameter at fault. Pages count from 1, so page 0 is refused just like
    // text that is not a number.
    for (const auto& [limit, pageNumber, field] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"51", "1", "Limit"}, {"0", "1", "Limit"}, {"20", "0", "Page"}, {"20", "x", "Page"}}) {
        ExpectError(As(players[0], "leaderboard/list.php", {{"Limit", limit}, {"Page", pageNumber}}), "wrong", field);
    }
}

}  // namespace
}  // namespace servertest
