// The home screen and the personal challenge's three panels drawn headless at phone
// size. Each picture is written to $QILAA_SCREENSHOT_DIR when it is set (to look at),
// else to the test's own folder; the test checks that every screen draws and that the
// panels switch as a player goes through a match.
#include <cstdlib>

#include "game/challenges/PersonalFixture.h"

namespace {

class SceneScreenshots : public PersonalFixture {
protected:
    std::filesystem::path Out(const std::string& name) {
        const char* dir = std::getenv("QILAA_SCREENSHOT_DIR");
        return (dir && *dir ? std::filesystem::path(dir) : Dir()) / (name + ".png");
    }
    void Shoot(const std::string& name) {
        fe->Step(1.0 / 60);
        const auto file = Out(name);
        const auto status = fe->SaveScreenshot(file);
        EXPECT_TRUE(status.ok()) << status.error;
        EXPECT_GT(std::filesystem::file_size(file), 10000u) << name << " looks empty";
    }
};

TEST_F(SceneScreenshots, MainSceneAndThePersonalChallengePanels) {
    Enter(SceneLoader::Main);
    ASSERT_TRUE(MainSceneManager::Instance);
    Shoot("main");

    Press("GoToPersonalChallange");
    Engine().Step(0);
    ASSERT_EQ(Scene(), SceneLoader::PersonalChallange);
    ASSERT_TRUE(Pump([] { return QuizManager::QuestionsQueue().size() > 3; }));
    Shoot("personal_intro");

    Press("StartQuiz");
    ASSERT_TRUE(Find("QuizObject"));
    Engine().RunFor(1, 0.05);
    Shoot("personal_quiz");

    auto* quiz = QuizManager::Instance.Get();
    ASSERT_TRUE(quiz);
    // The fifty-fifty half-way through taking two answers away, then three right answers
    // for a record whose gold flies to the header.
    Press("FiftyFifty");
    Engine().RunFor(0.15, 0.05);
    Shoot("personal_fifty_fifty");
    // A tap on the used help says why it is off.
    Engine().RunFor(0.3, 0.05);
    Find("FiftyFifty")->GetComponent<engine::ui::Button>()->OnRefusedClick();
    Shoot("personal_help_hint");
    for (int i = 0; i < 3; ++i) {
        QuizScriptUI::Instance->options[static_cast<std::size_t>(quiz->correctAnswer)]
            ->GetComponent<engine::ui::Button>()->Click();
        ASSERT_TRUE(Engine().RunUntil([quiz] { return quiz->canChooseOption; }, 5, 0.05));
        Engine().RunFor(0.7, 0.05);
    }
    auto& wrong = *QuizScriptUI::Instance->options[static_cast<std::size_t>((quiz->correctAnswer + 1) % 4)];
    wrong.GetComponent<engine::ui::Button>()->Click();
    Engine().Step(0.1);
    Shoot("personal_answered");
    Engine().RunFor(4.1, 0.05);
    ASSERT_TRUE(Find("FinishObject"));
    Engine().RunFor(0.3, 0.05);
    Shoot("personal_coin_flight");
    Engine().RunFor(1.5, 0.05);
    Shoot("personal_finish");

    // With the free matches used up, the offer of a paid match over the finish panel.
    for (int i = 0; i < 5; ++i) PersonalChallengeLimiter::StartedFreeMatch();
    Press("StartQuiz");
    ASSERT_TRUE(DialogsUI::Instance->Confirm->IsShown());
    Engine().RunFor(1, 0.05);
    Shoot("personal_paid_offer");
}

}  // namespace
