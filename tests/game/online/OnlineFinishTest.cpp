// The online result screen: the counters' order and timing, the winner's marks, the
// tie going home, the head-to-head score kept on the device and at the backend only
// for matches against a known opponent, and the replay poll it starts.
#include <string>
#include <vector>

#include "game/online/OnlineFixture.h"

namespace {

class OnlineFinish : public OnlineFixture {
protected:
    Account opponent;

    void SetUp() override {
        OnlineFixture::SetUp();
        if (HasFatalFailure()) return;
        opponent = Other("خصم");
        EnterMatch();
        ASSERT_TRUE(QuizManager::Instance);
    }

    OnlineMatchResult Result(int c, int w, int oc, int ow, bool fromMap) {
        OnlineMatchResult r;
        r.PlayerName = me.name;
        r.HasOpponent = true;
        r.OpponentName = opponent.name;
        r.correctAnswers = c;
        r.wrongAnswers = w;
        r.opponentCorrectAnswers = oc;
        r.opponentWrongAnswers = ow;
        r.FromMap = fromMap;
        r.Opponent = Record(opponent);
        return r;
    }

    // Every value the two counters showed, in order, as "P:+1" or "O:-2".
    std::vector<std::string> CountUntilDone(double seconds) {
        std::vector<std::string> shown;
        std::string p, o;
        for (double t = 0; t < seconds; t += 0.01) {
            Engine().Step(0.01);
            const std::string np = Finish().PlayerCoins->Logical(), no = Finish().OpponentCoins->Logical();
            if (np != p) shown.push_back("P:" + np);
            if (no != o) shown.push_back("O:" + no);
            p = np;
            o = no;
        }
        return shown;
    }

    // The two players met in a room, which is what the backend asks before it counts a win.
    void MeetInARoom() {
        Tovaro::BaaS::JoinRoomRequest room;
        room.RoomName = "r." + me.baseId + "_" + opponent.baseId;
        for (const Account* a : {&me, &opponent}) {
            auto joined =
                CallAs<Tovaro::BaaS::JoinRoomResult>(*a, [&](auto cb) { Tovaro::BaaS::API::JoinRoom(room, cb); });
            ASSERT_TRUE(joined && !joined->isError);
        }
    }

    Tovaro::BaaS::GetScoreBoardResult BackendScore() {
        Tovaro::BaaS::GetScoreBoardRequest request;
        request.PlayerId = opponent.id;
        auto board = CallAs<Tovaro::BaaS::GetScoreBoardResult>(
            me, [&](auto cb) { Tovaro::BaaS::API::GetScoreBoard(request, cb); });
        EXPECT_TRUE(board && !board->isError);
        return board ? *board : Tovaro::BaaS::GetScoreBoardResult{};
    }

    bool Shown(const engine::Handle<engine::GameObject>& o) { return o && o->ActiveInHierarchy(); }
};

TEST_F(OnlineFinish, AWinCountsTheOpponentsLossFirstThenThePlayersGainAndKeepsTheScore) {
    MeetInARoom();
    Finish().Scoreboard->RequestFriendScoreBoard(opponent.id);
    ASSERT_TRUE(Pump([&] { return !Finish().Scoreboard->FriendScoreboardStorage->Get().empty(); }));
    Finish().Show(Result(6, 4, 4, 2, false));
    Engine().Step(0);
    auto& f = Finish();
    EXPECT_TRUE(Shown(f.PlayerWonMark));
    EXPECT_FALSE(Shown(f.OpponentWonMark));
    EXPECT_TRUE(Shown(f.YouWonImage));
    EXPECT_FALSE(Shown(f.YouLostImage));
    EXPECT_EQ(f.OpponentCoins->GetColor(), QuizManager::Instance->wrongOptionsColor);
    EXPECT_EQ(f.PlayerCoins->GetColor(), (engine::ui::Color{255, 255, 255, 255}));

    // Nothing for 1.5 s and the first step's 0.35 s.
    Run(1.84, 0.01);
    EXPECT_EQ(f.OpponentCoins->Logical(), "");
    const std::vector<std::string> expected = {"O:-0", "O:-1", "O:-2", "P:+0", "P:+1", "P:+2",
                                               "P:+3", "P:+4", "P:+5", "P:+6"};
    EXPECT_EQ(CountUntilDone(5), expected);

    // The head-to-head score: one more win on the device and at the backend.
    EXPECT_TRUE(Shown(f.ScoreBoardPanel));
    EXPECT_EQ(f.PlayerScoreBoard->Logical(), "1");
    EXPECT_EQ(f.OpponentScoreBoard->Logical(), "0");
    Tovaro::Storage::DictionaryStorageItem stored(std::string("scoreboard_vs_") + opponent.id);
    EXPECT_EQ(stored.GetInt("me"), 1);
    Pump([] { return platform::HttpClient::Default().Running() == 0; });
    EXPECT_EQ(BackendScore().Mine, 1);

    // The finish screen looks for a replay request from now on.
    EXPECT_TRUE(GameSession::Of(Engine()).CheckForGameReplayAnyWay);
    EXPECT_GE(GameSession::Of(Engine()).CheckForGameReplayRequestCounter, 1);
}

TEST_F(OnlineFinish, ALossCountsThePlayersLossFirstAndAMapMatchKeepsNoScore) {
    struct Case {
        bool fromMap;
        bool panelShown;
        int oppAdded;
    };
    for (const Case& k : {Case{false, true, 1}, Case{true, false, 0}}) {
        SCOPED_TRACE(k.fromMap ? "from the map" : "against a known opponent");
        const int before = Tovaro::Storage::DictionaryStorageItem(std::string("scoreboard_vs_") + opponent.id).GetInt("opp");
        EnterMatch();
        MeetInARoom();
        Finish().Show(Result(2, 8, 5, 5, k.fromMap));
        Engine().Step(0);
        auto& f = Finish();
        EXPECT_TRUE(Shown(f.OpponentWonMark));
        EXPECT_TRUE(Shown(f.YouLostImage));
        EXPECT_EQ(f.PlayerCoins->GetColor(), QuizManager::Instance->wrongOptionsColor);
        const auto shown = CountUntilDone(6);
        ASSERT_EQ(shown.size(), 15u);
        EXPECT_EQ(shown.front(), "P:-0");
        EXPECT_EQ(shown[8], "P:-8");
        EXPECT_EQ(shown[9], "O:+0");
        EXPECT_EQ(shown.back(), "O:+5");
        EXPECT_EQ(Shown(f.ScoreBoardPanel), k.panelShown);
        Tovaro::Storage::DictionaryStorageItem stored(std::string("scoreboard_vs_") + opponent.id);
        EXPECT_EQ(stored.GetInt("opp") - before, k.oppAdded);
    }
    // A lost match is never reported, and neither is a win from the map.
    EnterMatch();
    Finish().Show(Result(7, 3, 3, 7, true));
    Run(8);
    EXPECT_FALSE(Shown(Finish().ScoreBoardPanel));
    EXPECT_EQ(BackendScore().Mine, 0);
    Tovaro::Storage::DictionaryStorageItem stored(std::string("scoreboard_vs_") + opponent.id);
    EXPECT_EQ(stored.GetInt("me"), 0);
}

TEST_F(OnlineFinish, CountingQuickensUntilTheLastStepsComeInOneFrame) {
    Finish().Show(Result(16, 0, 3, 0, true));
    std::vector<std::string> shown;
    double sixteenAt = 0;
    std::string last;
    for (double t = 0; t < 6; t += 0.005) {
        Engine().Step(0.005);
        const std::string now = Finish().PlayerCoins->Logical();
        if (now == last) continue;
        shown.push_back(now);
        if (now == "+16") sixteenAt = t;
        last = now;
    }
    std::vector<std::string> expected;
    for (int v = 0; v <= 12; ++v) expected.push_back("+" + std::to_string(v));
    expected.push_back("+16");  // 13 after 0.025 s, then 14, 15 and 16 without a wait
    EXPECT_EQ(shown, expected);
    // 1.5 + 0.35 for the opponent's "-0", 0.4 + 0.35 for "+0", then 0.35 - 0.025 v each;
    // every wait ends on the frame after it is due.
    double due = 1.5 + 0.35 + 0.4 + 0.35;
    for (int v = 1; v <= 13; ++v) due += 0.35 - 0.025 * v;
    EXPECT_NEAR(sixteenAt, due, 0.1);
}

TEST_F(OnlineFinish, ATieGoesStraightToTheMainSceneAndTheSimulatedOpponentGetsNoReplayPoll) {
    Finish().Show(Result(5, 5, 5, 5, false));
    Engine().Step(0);
    Engine().Step(0);
    EXPECT_EQ(Scene(), SceneLoader::Main);

    EnterMatch();
    GameSession::Of(Engine()).CheckForGameReplayRequestCounter = 0;
    auto result = Result(6, 4, 2, 8, true);
    result.VsSimulated = true;
    Finish().Show(result);
    bool simulated = false;
    engine::ScopedConnection replay = Finish().PlayAgain->OnPlayAgainVsSimulated.Add([&] { simulated = true; });
    Run(3);
    EXPECT_EQ(GameSession::Of(Engine()).CheckForGameReplayRequestCounter, 0);
    Press("PlayAgainOnClic");
    EXPECT_TRUE(simulated);
    EXPECT_FALSE(LoadingShown()) << "nothing is sent to the backend";
    EXPECT_EQ(StatusOf(me, opponent), "error RequestNotFound");

    // Leaving the screen lets the replay polling run out.
    GameSession::Of(Engine()).CheckForGameReplayAnyWay = true;
    Enter(SceneLoader::Main);
    EXPECT_FALSE(GameSession::Of(Engine()).CheckForGameReplayAnyWay);
}

}  // namespace
