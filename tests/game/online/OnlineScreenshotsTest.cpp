// The online result screen, the emoji panel with both clouds and the challenge dialog
// drawn headless at phone size, their widgets named once each for the automation driver.
// Each picture goes to $QILAA_SCREENSHOT_DIR when it is set (to look at), else to the
// test's own folder.
#include <cstdlib>

#include "game/online/EmojisAndMessagesPanelUI.h"
#include "game/online/OnlineFixture.h"

namespace {

class OnlineScreenshots : public OnlineFixture {
protected:
    void Shoot(const std::string& name) {
        fe->Step(1.0 / 60);
        const char* dir = std::getenv("QILAA_SCREENSHOT_DIR");
        const auto file = (dir && *dir ? std::filesystem::path(dir) : Dir()) / ("online_" + name + ".png");
        const auto status = fe->SaveScreenshot(file);
        EXPECT_TRUE(status.ok()) << status.error;
        EXPECT_GT(std::filesystem::file_size(file), 10000u) << name << " looks empty";
    }
    void ShowResult(int c, int w, int oc, int ow, bool fromMap) {
        EnterMatch();
        OnlineMatchResult r;
        r.PlayerName = me.name;
        r.HasOpponent = true;
        r.OpponentName = "Karim";
        r.correctAnswers = c;
        r.wrongAnswers = w;
        r.opponentCorrectAnswers = oc;
        r.opponentWrongAnswers = ow;
        r.FromMap = fromMap;
        r.Opponent.Id = r.Opponent.BaseId = "999999";
        // As the match does when it ends: the in-match cards make way.
        Find("PlayerCard")->SetActive(false);
        Find("OpponenetCard")->SetActive(false);
        Finish().Show(r);
        Run(8);
    }
};

TEST_F(OnlineScreenshots, ResultScreensPanelAndChallengeDialog) {
    ShowResult(7, 3, 4, 6, false);
    Shoot("won");
    EXPECT_EQ(RepeatedNames(), std::vector<std::string>{}) << "the driver finds every widget by its name";
    ShowResult(3, 7, 8, 2, true);
    Shoot("lost_map");

    QuizManager::Mode() = QuizMode::OnlineChallange;
    EnterMatch();
    Press("ClickedOnEmojisIcon");
    EmojisAndMessagesPanelUI::Instance()->ShowCloudForEmoji(EmojisEnum::Laugh, true);
    EmojisAndMessagesPanelUI::Instance()->ShowCloudForMessage(MessagesEnum::GoodGame, false);
    Run(0.5);
    Shoot("emojis");
    EXPECT_EQ(RepeatedNames(), std::vector<std::string>{});
    EmojisAndMessagesPanelUI::Instance()->HidePanel();
    Press("ClickedOnMessageIcon");
    Shoot("messages");
    QuizManager::Mode() = QuizMode::PersonalChallange;

    Enter(SceneLoader::Main);
    Tovaro::BaaS::player challenger;
    challenger.DisplayName = "ليلى";
    challenger.Id = "77";
    GameManagerScript::Instance->ShowChallengeDialog(challenger, ChallengesScript::DoubleTitle,
                                                     ChallengesScript::DialogText(true), [] {});
    Run(1);
    Shoot("challenge_dialog");
}

}  // namespace
