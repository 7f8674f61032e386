// The two challenge pollers against the reference backend on the manual clock: the
// friends' poller of the main scene (a check every 6 s, the dialog for a double and a
// normal challenge, reject and accept) and the replay poller after an online match
// (every second while the finish screen is up, then up to the 16th check).
#include <string>

#include "game/online/OnlineFixture.h"
#include "game/social/ChallengerUIScript.h"
#include "game/ui/DisplayText.h"

namespace {

using Tovaro::BaaS::ChallengeRequestType;

class ChallengePollers : public OnlineFixture {
protected:
    Account rival;

    void SetUp() override {
        OnlineFixture::SetUp();
        if (HasFatalFailure()) return;
        rival = Other("منافس");
    }

    GameSession& Session() { return GameSession::Of(Engine()); }
    std::string CardName() {
        auto* card = PermanentObjects::Instance->Challenger->GetComponent<ChallengerUIScript>();
        return card->Profile->Name->Logical();
    }
    bool CardInDialog() { return PermanentObjects::Instance->Challenger->Parent() == Confirm().Children.Get(); }
};

TEST_F(ChallengePollers, TheFriendsPollerChecksEverySixSecondsAndOffersEachChallenge) {
    Enter(SceneLoader::Main);
    ASSERT_TRUE(ChallengesScript::Instance());
    ChallengesScript::Instance()->StartCheckingForChallenges(1);
    Run(1.3);  // the first check found nothing
    Challenge(rival, me, true);
    Run(5.6);
    EXPECT_FALSE(Confirm().IsShown()) << "the next check is 6 s after the first one's answer";
    ASSERT_TRUE(RunUntil([&] { return Confirm().IsShown(); }, 0.8));
    EXPECT_EQ(Title(Confirm()), ChallengesScript::DoubleTitle);
    EXPECT_EQ(Body(Confirm()), DisplayText::SplitIntoLines("قام صديقك بإرسال طلب تحدي مضاعف, هل تريد اللعب ضده؟", 25));
    EXPECT_EQ(Confirm().GreenButtonText, "قبول");
    EXPECT_EQ(Confirm().RedButtonText, "رفض");
    EXPECT_EQ(Session().PrizeMultiplyFactor, 2) << "set before the player answers";
    EXPECT_EQ(CardName(), rival.name);
    EXPECT_TRUE(CardInDialog());

    // Rejected: the friend hears of it, nothing is shown, the next check 6 s later.
    PressRed();
    ASSERT_TRUE(Pump([] { return platform::HttpClient::Default().Running() == 0; }));
    EXPECT_EQ(StatusOf(rival, me), "reject");
    EXPECT_FALSE(Confirm().IsShown());
    EXPECT_FALSE(Info().IsShown());
    Challenge(rival, me, false);
    Run(5.8);
    EXPECT_FALSE(Confirm().IsShown());
    ASSERT_TRUE(RunUntil([&] { return Confirm().IsShown(); }, 0.8));
    EXPECT_EQ(Title(Confirm()), ChallengesScript::NormalTitle);
    EXPECT_EQ(Session().PrizeMultiplyFactor, 1);

    // Accepted: into the match against the challenger, who waits in the shared room.
    PressGreen();
    ASSERT_TRUE(RunUntil([&] { return !online.empty(); }, 10));
    EXPECT_EQ(online[0].mode, OnlineMode::VSStranger);
    ASSERT_TRUE(online[0].opponent);
    EXPECT_EQ(online[0].opponent->Id, rival.id);
    EXPECT_EQ(StatusOf(rival, me), "accept");
    EXPECT_FALSE(Session().GotChallengerData);
}

TEST_F(ChallengePollers, TheReplayPollerRunsWhileTheFinishScreenIsUpThenStopsAtTheSixteenthCheck) {
    auto& game = *GameManagerScript::Instance;
    game.CheckForGameReplayRequest();
    // About a check a second while the finish screen is shown, past the sixteenth (bounded
    // in game time generously: each check waits for its reply from the loopback backend).
    ASSERT_TRUE(RunUntil([&] { return Session().CheckForGameReplayRequestCounter > 16; }, 60))
        << Session().CheckForGameReplayRequestCounter << " checks";
    const int made = Session().CheckForGameReplayRequestCounter;
    // The finish screen is gone with more than 16 checks made: the next empty one ends it.
    Session().CheckForGameReplayAnyWay = false;
    Run(3);
    EXPECT_LE(Session().CheckForGameReplayRequestCounter, made + 1);
    const int last = Session().CheckForGameReplayRequestCounter;
    Run(5);
    EXPECT_EQ(Session().CheckForGameReplayRequestCounter, last);

    // Within the sixteen, a rejected replay request lets the poll go on from its count.
    game.CheckForGameReplayRequest();
    Session().CheckForGameReplayAnyWay = false;
    Run(3.2);
    Challenge(rival, me, true);
    ASSERT_TRUE(RunUntil([&] { return Confirm().IsShown(); }, 10));
    EXPECT_EQ(Title(Confirm()), rival.name);
    EXPECT_EQ(Body(Confirm()), DisplayText::SplitIntoLines("قام خصمك بإرسال طلب تحدي, هل تريد اللعب ضده؟", 25));
    EXPECT_EQ(Session().PrizeMultiplyFactor, 1) << "a replay keeps the factor of the match played";
    const int atDialog = Session().CheckForGameReplayRequestCounter;
    Run(3);
    EXPECT_EQ(Session().CheckForGameReplayRequestCounter, atDialog) << "no check while the dialog is open";
    PressRed();
    ASSERT_TRUE(RunUntil([&] { return Session().CheckForGameReplayRequestCounter == atDialog + 2; }, 10));
    EXPECT_EQ(StatusOf(rival, me), "reject");

    Challenge(rival, me, false);
    ASSERT_TRUE(RunUntil([&] { return Confirm().IsShown(); }, 10));
    PressGreen();
    ASSERT_TRUE(RunUntil([&] { return !online.empty(); }, 10));
    EXPECT_EQ(online[0].mode, OnlineMode::VSStranger);
    ASSERT_TRUE(online[0].opponent);
    EXPECT_EQ(online[0].opponent->Id, rival.id);
}

// Back home after a match both pollers run; the replay poller leaves the friends' poller's
// dialog for the same challenge alone, so its answer lets the friends' poller go on.
TEST_F(ChallengePollers, TheReplayPollerLeavesTheFriendsDialogForTheSameChallengeAlone) {
    Enter(SceneLoader::Main);
    Challenge(rival, me, false);
    ChallengesScript::Instance()->StartCheckingForChallenges(1);
    ASSERT_TRUE(RunUntil([&] { return Confirm().IsShown(); }, 10));
    // The replay poller, started by the finish screen before the player came home, finds
    // the same challenge on one of its last checks.
    Tovaro::BaaS::CheckForSomeChallangeResult found;
    found.Player = *Session().GotChallengerData;
    GameManagerScript::Instance->OnCheckForSomeChallange(found);
    EXPECT_EQ(Title(Confirm()), ChallengesScript::NormalTitle) << "still the friends' dialog";
    PressRed();
    ASSERT_TRUE(Pump([] { return platform::HttpClient::Default().Running() == 0; }));
    EXPECT_EQ(StatusOf(rival, me), "reject");
    Challenge(rival, me, true);
    ASSERT_TRUE(RunUntil([&] { return Confirm().IsShown(); }, 7));
    EXPECT_EQ(Title(Confirm()), ChallengesScript::DoubleTitle);
}

// At start-up the main scene is loaded beside the intro scene, which is still the active
// one when the poller's first check goes out; the intro going away meanwhile does not
// lose the answer, so the polling goes on.
TEST_F(ChallengePollers, TheMainScenesFirstCheckSurvivesTheIntroGoingAway) {
    Engine().Scenes().LoadSceneAdditive(SceneLoader::Main);
    Engine().Step(0);
    Engine().Step(0);
    ASSERT_EQ(Scene(), "empty") << "the scene beside it stays the active one";
    Challenge(rival, me, false);
    ChallengesScript::Instance()->StartCheckingForChallenges(1);
    ASSERT_TRUE(RunUntil([] { return platform::HttpClient::Default().Running() > 0; }, 2, 0.05));
    Engine().Scenes().SetActiveScene(SceneLoader::Main);
    Engine().Scenes().UnloadScene("empty");
    ASSERT_TRUE(RunUntil([&] { return Confirm().IsShown(); }, 10));
    EXPECT_EQ(Title(Confirm()), ChallengesScript::NormalTitle);
}

}  // namespace
