// The screens of a match laid out on a phone and in a wide window, as the player goes
// through them: the home screen, the personal challenge's intro, question and finish, and
// the online match's search, question and result. At each, every text lies on the screen
// and inside its panel, clear of the frame's header and footer, apart from every other
// text, its lines fitting; rectangles come from the automation driver's tree.
#include "OnlineFixture.h"
#include "game/ui/Widgets.h"
#include "support/LayoutCheck.h"

namespace {

class SceneFit : public testsupport::AtLayoutSize<OnlineFixture> {
protected:
    void ExpectFits(const std::string& prefix, const std::string& what) {
        Run(1.5);  // past the entrances
        probe->ExpectTextsFit(prefix, what);
    }
};

TEST_P(SceneFit, ThePersonalChallengeFromHomeToItsFinish) {
    Enter(SceneLoader::Main);
    ExpectFits("MainScene/", "home");

    Press("GoToPersonalChallange");
    ASSERT_TRUE(Until([] { return QuizManager::QuestionsQueue().size() > 3; }));
    ExpectFits("PersonalChallengeScene/IntroObject/", "personal intro");
    // The way in is a button the player can reach, not one under the footer.
    auto* start = Find("StartQuiz");
    ASSERT_TRUE(start);
    const auto at = testsupport::Box::Of(*start);
    EXPECT_EQ(fe->Ui().HitTest({static_cast<float>(at.x + at.w / 2), static_cast<float>(at.y + at.h / 2)}), start)
        << "StartQuiz is covered";

    Press("StartQuiz");
    ASSERT_TRUE(QuestionOpen(1));
    ExpectFits("PersonalChallengeScene/QuizObject/", "personal question");
    for (auto& option : Quiz()->QuizScript->options)
        EXPECT_TRUE(option && option->GetComponent<engine::ui::Button>()->IsInteractable());

    Answer(false);
    ASSERT_TRUE(Until([&] { return Find("FinishObject") != nullptr; }, 10));
    ExpectFits("PersonalChallengeScene/FinishObject/", "personal finish");
}

TEST_P(SceneFit, TheOnlineMatchFromTheSearchToItsResult) {
    EnterRandom(2);  // the double challenge's rules are the longest
    Run(0.5);
    ExpectFits("OnlineChallengeScene/SearchForOpponent/", "search");

    // Nobody comes: the simulated opponent plays the whole match.
    ASSERT_TRUE(Until([&] { return Match()->IsPlayingVSAI; }, GameSettings::Get().WaitTimeToPlayVSAI + 3));
    ASSERT_TRUE(QuestionOpen(1, 20));
    ExpectFits("OnlineChallengeScene/QuizObject/", "online question");
    for (int q = 1; q <= 10; ++q) {
        ASSERT_TRUE(QuestionOpen(q, 20)) << q;
        Answer(q % 3 != 0);
    }
    ASSERT_TRUE(Until([&] { return Find("FinishObject") != nullptr; }, 30));
    Run(8);  // the coins counted
    ExpectFits("OnlineChallengeScene/FinishObject/", "online result");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SceneFit, testsupport::LayoutSizes(), testsupport::SizeName);

}  // namespace
