// Play again from the result screen against the reference backend: the challenge sent
// to the opponent, the watch asking every 3 s under the loading indicator, the
// opponent's answer, a challenge from the opponent meanwhile, and every status outcome.
#include <string>
#include <vector>

#include "game/online/OnlineFixture.h"
#include "game/ui/DisplayText.h"

namespace {

using Tovaro::BaaS::ChallengeRequestType;
using Tovaro::BaaS::Error;
using Tovaro::BaaS::GetPlayerChallengeStatusResult;

// Each test starts on the result screen of a lost match against a real second account. The game's
// log shows when a status answer has come in, so the 3 s rhythm can be measured in game time.
class PlayAgain : public OnlineFixture {
protected:
    Account opponent;
    // One entry per logged status answer, so the size counts the answers so far.
    std::vector<std::string> statusLines;
    std::size_t sink = 0;

    void SetUp() override {
        OnlineFixture::SetUp();
        if (HasFatalFailure()) return;
        opponent = Other("خصم");
        // The sink captures this fixture, so TearDown removes it before the base class tears down.
        sink = platform::Log::AddSink([this](platform::LogLevel, std::string_view line) {
            if (line.starts_with("OnChallengeResponseResult")) statusLines.emplace_back(line);
        });
        ShowLoss();
    }
    // Loads the match scene anew and shows a 4 to 6 defeat. A test that has left the scene calls
    // it again to get the result screen back.
    void ShowLoss() {
        EnterMatch();
        OnlineMatchResult r;
        r.correctAnswers = 4;
        r.opponentCorrectAnswers = 6;
        r.HasOpponent = true;
        r.OpponentName = opponent.name;
        r.Opponent = Record(opponent);
        Finish().Show(r);
        // A frame of zero length lets the screen update without using up any of the 3 s wait.
        Engine().Step(0);
    }
    void TearDown() override {
        platform::Log::RemoveSink(sink);
        OnlineFixture::TearDown();
    }

    // Looked up on each call, because loading the scene again builds a new finish screen and a
    // kept reference would dangle.
    OnlineChallengePlayAgain& Again() { return *Finish().PlayAgain; }
};

TEST_F(PlayAgain, APendingChallengeIsAskedAboutEveryThreeSecondsUntilTheOpponentAccepts) {
    Press("PlayAgainOnClic");
    EXPECT_TRUE(LoadingShown());
    // The challenge must have reached the backend before its status is asked.
    Pump([] { return platform::HttpClient::Default().Running() == 0; });
    EXPECT_EQ(StatusOf(me, opponent), "pending") << "a normal challenge to the opponent";

    // The first question after 3 s, the next 3 s after its answer.
    Run(2.9);
    // 2.9 s is 58 frames of 0.05 s, just short of the first question; the next line allows up to
    // 0.5 s more for it and its answer.
    EXPECT_TRUE(statusLines.empty());
    ASSERT_TRUE(RunUntil([&] { return statusLines.size() == 1; }, 0.5));
    // Counted from the frame that saw the first answer, so the second must fall between 2.8 and
    // 3.3 s later.
    Run(2.8);
    EXPECT_EQ(statusLines.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return statusLines.size() == 2; }, 0.5));
    EXPECT_EQ(statusLines.back(), "OnChallengeResponseResult pending");
    EXPECT_TRUE(LoadingShown());

    Answer(opponent, me, ChallengeRequestType::accept);
    // 4 s covers one full 3 s wait plus the reply.
    ASSERT_TRUE(RunUntil([&] { return !online.empty(); }, 4));
    EXPECT_FALSE(LoadingShown());
    EXPECT_EQ(online[0].mode, OnlineMode::VSStranger);
    ASSERT_TRUE(online[0].opponent);
    EXPECT_EQ(online[0].opponent->BaseId, opponent.baseId);
    EXPECT_EQ(online[0].opponent->Id, opponent.id);
}

TEST_F(PlayAgain, AChallengeFromTheOpponentMeanwhileOpensThatMatch) {
    Press("PlayAgainOnClic");
    ASSERT_TRUE(RunUntil([&] { return statusLines.size() == 1; }, 4));
    // The opponent asks for the replay too; the finish screen's replay poll finds it.
    Challenge(opponent, me, false);
    ASSERT_TRUE(RunUntil([&] { return !online.empty(); }, 6));
    EXPECT_FALSE(LoadingShown());
    EXPECT_FALSE(Confirm().IsShown());
    EXPECT_EQ(online[0].mode, OnlineMode::VSStranger);
    ASSERT_TRUE(online[0].opponent);
    EXPECT_EQ(online[0].opponent->Id, opponent.id);
}

TEST_F(PlayAgain, EveryStatusAnswerEndsAsItShould) {
    struct Case {
        const char* name;
        Error error;  // Unkonw with isError false: a status
        const char* status;
        bool loading;
        const char* dialog;  // empty: none
        bool entersMatch;
    };
    // These strings own the text that the table's dialog pointers refer to, so they must outlive
    // it.
    const std::string noResponse(OnlineChallengePlayAgain::NoResponseText);
    const std::string rejected(OnlineChallengePlayAgain::RejectedText);
    const Case cases[] = {
        {"no connection", Error::InternetConnection, "", true, "", false},
        {"another error", Error::ServiceNotAvailable, "", false, noResponse.c_str(), false},
        {"pending", Error::Unkonw, "pending", true, "", false},
        {"expired", Error::Unkonw, "expired", false, noResponse.c_str(), false},
        {"reject", Error::Unkonw, "reject", false, rejected.c_str(), false},
        {"something else", Error::Unkonw, "later", false, "", false},
        {"accept", Error::Unkonw, "accept", false, "", true},  // last: it leaves the scene
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        online.clear();
        DialogsUI::Instance->HideAll();
        // Loading is switched on before each case, so a false expectation proves that the handler
        // switched it off.
        PermanentObjects::ShowLoading();
        GetPlayerChallengeStatusResult answer;
        // Unkonw doubles as "no error" in the table: ServiceNotAvailable gives isError true, while
        // the "expired" row gives false and is judged by its status.
        answer.isError = k.error != Error::Unkonw;
        answer.Error = k.error;
        answer.Status = k.status;
        // The answer goes straight to the handler, so no backend has to produce these outcomes.
        Again().OnChallengeResponseResult(answer);
        Engine().Step(0);
        Engine().Step(0);
        EXPECT_EQ(LoadingShown(), k.loading);
        EXPECT_EQ(Confirm().IsShown(), *k.dialog != '\0');
        if (*k.dialog) {
            EXPECT_EQ(Body(Confirm()), DisplayText::SplitIntoLines(k.dialog, 25));
            EXPECT_EQ(Confirm().GreenButtonText, OnlineChallengePlayAgain::AgainCaption);
            EXPECT_EQ(Confirm().RedButtonText, OnlineChallengePlayAgain::CancelCaption);
        }
        EXPECT_EQ(online.size(), k.entersMatch ? 1u : 0u);
    }
    // The list is cleared for every case, so the one entry left is from "accept". The answer
    // itself names no opponent; the expected one is the record given to ShowLoss.
    ASSERT_EQ(online.size(), 1u);
    ASSERT_TRUE(online[0].opponent);
    EXPECT_EQ(online[0].opponent->BaseId, opponent.baseId);
    EXPECT_EQ(online[0].opponent->DisplayName, opponent.name);

    // "Again" sends the challenge anew.
    ShowLoss();
    Again().ShowTryAgainDialog(OnlineChallengePlayAgain::RejectedText);
    PressGreen();
    EXPECT_TRUE(LoadingShown());
    Pump([] { return platform::HttpClient::Default().Running() == 0; });
    // The table only fed in answers, so the pending challenge comes from the green button.
    EXPECT_EQ(StatusOf(me, opponent), "pending");
}

}  // namespace
