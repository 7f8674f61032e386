// The automation driver and the end-to-end test find widgets by name: within a scene's
// active objects every name is used once (a button's caption child is always "Text",
// found through its button). Checked on the home screen and on each personal panel.
#include "game/challenges/PersonalFixture.h"

namespace {

class SceneNames : public PersonalFixture {
protected:
    std::vector<std::string> Repeated() { return RepeatedNames(); }
};

TEST_F(SceneNames, UniqueOnTheHomeScreenAndOnEveryPersonalPanel) {
    Enter(SceneLoader::Main);
    EXPECT_EQ(Repeated(), std::vector<std::string>{}) << "home screen";
    for (const char* name : {"GoToPersonalChallange", "GoToOnlineChallange", "GoToDoubleOnlineChallange",
                             "GoToFriendsChallenge", "GoToLeaderBoard", "FreeGolds", "ConnectWithFacebook",
                             "PersonalChallengeRemainingFreeText"})
        EXPECT_TRUE(Find(name)) << name;

    Enter(SceneLoader::PersonalChallange);
    ASSERT_TRUE(Pump([] { return QuizManager::QuestionsQueue().size() > 3; }));
    EXPECT_EQ(Repeated(), std::vector<std::string>{}) << "intro";
    for (const char* name : {"IntroObject", "BestRecord", "PersonalChallengeRemainingFreeText", "StartQuiz"})
        EXPECT_TRUE(Find(name)) << name;

    Press("StartQuiz");
    Engine().RunFor(1, 0.05);
    EXPECT_EQ(Repeated(), std::vector<std::string>{}) << "quiz";

    PersonalChallengeManager::Instance->EndGame();
    ASSERT_TRUE(Engine().RunUntil([this] { return Find("FinishObject") != nullptr; }, 1, 0.05));
    EXPECT_EQ(Repeated(), std::vector<std::string>{}) << "finish";
    for (const char* name : {"FinishObject", "BestRecord", "CurrentScore", "Golds", "StartQuiz",
                             "ShareOnFacebookOnClick", "ShareOnFacebookIcon", "backHome"})
        EXPECT_TRUE(Find(name)) << name;
}

}  // namespace
