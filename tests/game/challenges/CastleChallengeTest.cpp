// The castle challenge on the manual clock: the three forms, winning beats the castle
// and pays through the map's progress, losing costs gold on the finish panel.
#include "engine/ui/Button.h"
#include "game/challenges/CastleChallengeManager.h"
#include "game/challenges/PersonalFixture.h"
#include "game/map/CastleUpgradeVG.h"
#include "game/map/MapProgress.h"
#include "game/quiz/QuizScriptUI.h"
#include "game/scenes/CastleChallengeScene.h"
#include "game/shell/GameSession.h"

// Plays whole castle challenges through the real scene by clicking the option buttons and moving
// the clock by hand. SetUp brings the map to the point where castle 1 can be challenged; Enter
// then loads the scene and sits through the intro, and each Answer waits for a question, picks an
// option and lets the next one come due. The tests read the outcome from the controller, the gold
// balance, the header and the map's progress.
class CastleChallengeTest : public PersonalFixture {
protected:
    CastleInfo castle;

    void SetUp() override {
        PersonalFixture::SetUp();
        if (HasFatalFailure()) return;
        Engine().Scenes().RegisterScene(std::string(SceneLoader::CastleChallange), &CastleChallengeScene::Build);
        // Castle 1 due: its ten nodes passed.
        MapProgress& progress = MapProgress::Of(Engine());
        progress.Derive();
        for (int i = 0; i < MapProgress::NodesPerCastle; ++i) progress.MoveToNextNode();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
        // castle 1 being open to challenge.
        ASSERT_TRUE(progress.CurrentCastle && progress.CurrentCastle->IsCurrentlyChallenging());
    }
    QuizManager& Quiz() { return *QuizManager::Instance; }
    CastleChallengeManager& Controller() { return *Engine().Scenes().Find("CastleChallengeScene")->GetComponent<CastleChallengeManager>(); }

    void Enter(CastleChallengeType type, int time, int threshold) {
        castle = CastleInfo{"قلعة التجربة", "وصف", type, time, threshold, 10, CastleTitleColor::White};
        SceneLoader::GoToCastleChallenge(castle);
        // Set before the step below, which carries out the scene change without moving the clock.
        GameSession::Of(Engine()).ChallenegeCastleInfo = castle;
        Engine().Step(0);
        // These frames take no game time, so the intro's countdown stands still until the
        // questions are in.
        ASSERT_TRUE(Pump([] { return QuizManager::QuestionsQueue().size() > 3; })) << "no questions prefetched";
        // The intro counts 3, 2, 1 and starts by itself.
        Engine().RunFor(3.2, 0.05);
    }
    void OpenQuestion() {
        ASSERT_TRUE(Pump([this] { return Quiz().canChooseOption; })) << "no question opened";
        Engine().RunFor(0.7, 0.05);
    }
    void Pick(bool right) {
        // The wrong pick is the option after the right one, wrapping round: with 3 correct it
        // clicks 0.
        const int i = right ? Quiz().correctAnswer : (Quiz().correctAnswer + 1) % 4;
        QuizScriptUI::Instance->options[static_cast<std::size_t>(i)]->GetComponent<engine::ui::Button>()->Click();
    }
    void Answer(bool right) {
        OpenQuestion();
        Pick(right);
        // Long enough for the next question to be due, so calls can follow one another directly.
        Engine().RunFor(2.6, 0.05);
    }
    CastleUpgradeVG* Castle1() {
        return dynamic_cast<CastleUpgradeVG*>(Tovaro::Store::StoreManager::GetPurchaseableVirtualItem("castle_1"));
    }
};

TEST_F(CastleChallengeTest, SevenRightOfTenBeatTheCastleAndPayItsGold) {
    Enter(CastleChallengeType::Normal, 0, 7);
    const int before = gold->GetBalance();
    auto& header = *PermanentObjects::Instance->Header;
    // The seven right answers come first and just reach the threshold; the three mistakes after
    // them show that this form does not end at a mistake.
    for (int q = 0; q < 10; ++q) Answer(q < 7);
    // Stops at the first frame with the panel, while the coins are still in the air; a fixed wait
    // could miss the flight checked below.
    ASSERT_TRUE(Engine().RunUntil([&] { return Find("FinishObject") != nullptr; }, 3, 0.05));
    EXPECT_EQ(header.Golds->Shown(), before) << "the header waits for the finish panel";
    EXPECT_TRUE(header.Flight->IsFlying()) << "the castle's gold flies in from the finish panel";
    Engine().RunFor(2, 0.05);
    EXPECT_EQ(header.Golds->Shown(), before + GameSettings::Get().GoldsOnCastlePass);
    EXPECT_EQ(header.GoldsParticles2D->Emitted(), 0);
    EXPECT_TRUE(Controller().DidWin);
    EXPECT_EQ(Controller().CorrectAnswers, 7);
    EXPECT_TRUE(Castle1()->DidBeat());
    EXPECT_EQ(gold->GetBalance(), before + GameSettings::Get().GoldsOnCastlePass);
    // The win also moves the player on to the first node after castle 1.
    EXPECT_EQ(MapProgress::Of(Engine()).CurrentCastleNode->Name, "node_2_1");
    EXPECT_TRUE(Find("FinishObject"));
    EXPECT_EQ(Info().IsShown(), false) << "no gold dialog inside the castle challenge";
}

TEST_F(CastleChallengeTest, AllCorrectEndsAtTheFirstMistakeAndTheLossCostsGold) {
    Enter(CastleChallengeType::AllCorrect, 60, 10);
    const int before = gold->GetBalance();
    for (int q = 0; q < 6; ++q) Answer(true);
    Answer(false);
    // With the 2.6 s inside Answer this makes 6.8 s after the mistake, enough for the delayed end.
    Engine().RunFor(4.2, 0.05);
    EXPECT_FALSE(Controller().DidWin);
    EXPECT_EQ(Controller().CorrectAnswers, 6);
    EXPECT_TRUE(Castle1()->IsCurrentlyChallenging());
    // The loss is 10 less the right answers: 10 - 6 = 4 here, and 10 - 1 = 9 in the timed test,
    // where the threshold of 5 plays no part.
    EXPECT_EQ(gold->GetBalance(), before - 4);
    EXPECT_EQ(Find("LostGoldsRowValue")->GetComponent<engine::ui::Text>()->Logical(), "-4");
}

TEST_F(CastleChallengeTest, TheOneCountdownEndsTheTimedChallenge) {
    Enter(CastleChallengeType::Time, 20, 5);
    const int before = gold->GetBalance();
    Answer(true);
    // One answer is given and then none; 25 s outlasts the whole 20 s countdown, whatever was left
    // of it.
    Engine().RunFor(25, 0.05);
    EXPECT_FALSE(Controller().DidWin);
    EXPECT_TRUE(Find("FinishObject"));
    EXPECT_EQ(gold->GetBalance(), before - 9);
}

TEST(CastleChallengeTime, MinutesAndSeconds) {
    // Fractions of a second are cut off, not rounded: 42.9 gives 42. From a minute on, the seconds
    // stay in the text even at 0.
    EXPECT_EQ(CastleChallengeManager::TimeText(42.9f), "42 ثا");
    EXPECT_EQ(CastleChallengeManager::TimeText(75.4f), "1 د و15 ثا");
    EXPECT_EQ(CastleChallengeManager::TimeText(120), "2 د و0 ثا");
}
