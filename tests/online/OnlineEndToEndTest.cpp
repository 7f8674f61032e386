// Two real games against one real backend: both enter a random match from the map, meet
// in one room and play it to the result; and a lone player meets the simulated opponent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/GameProcess.h"
#include "support/LoopbackBackend.h"

using nlohmann::json;

namespace {

constexpr const char* kMatch = "OnlineChallengeScene";

::testing::AssertionResult Ok(const json& answer) {
    // A reply without an "ok" key counts as a failure, and the whole reply becomes the message, so
    // a failed assertion shows what the game answered.
    if (answer.value("ok", false)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << answer.dump();
}

class OnlineEndToEnd : public ::testing::Test {
protected:
    // One backend serves both tests of the suite. Each test checks that it came up before
    // launching a game, because Launch needs its URL.
    static inline testsupport::LoopbackBackend backend;
    static void SetUpTestSuite() { backend.StartIn(e2e::MakeTempDir("qilaa-online-e2e-backend")); }
    static void TearDownTestSuite() { backend.Stop(); }

    void TearDown() override {
        // The transcript and standard error have to be read before the reset below destroys the
        // process object, and the home directories go only after the games that use them.
        for (std::size_t i = 0; i < games_.size(); ++i) {
            if (HasFailure()) {
                std::cerr << "--- game " << i << " transcript\n" << games_[i]->Transcript();
                const std::string err = games_[i]->Stderr();
                // Keeps the last 4000 bytes: 10000 bytes start at 6000, while 300 start at 0.
                // Without the size test the unsigned subtraction would wrap and substr would
                // throw.
                std::cerr << "--- its standard error (end)\n" << err.substr(err.size() > 4000 ? err.size() - 4000 : 0);
            }
            games_[i].reset();
        }
        // With an error code remove_all reports a failure instead of throwing, so a directory that
        // can't be deleted doesn't fail the test.
        std::error_code ec;
        for (const auto& home : homes_) std::filesystem::remove_all(home, ec);
    }

    // Each game gets its own home directory. The games are held by pointer, so the reference
    // returned for the first one stays valid when a second launch grows the vector.
    e2e::GameProcess& Launch(int seed) {
        homes_.push_back(e2e::MakeTempDir("qilaa-online-e2e-home"));
        games_.push_back(std::make_unique<e2e::GameProcess>(e2e::GameProcess::Options{
            {"--headless", "--automation", "--backend", backend->BaseUrl(), "--time-scale", "4", "--seed",
             std::to_string(seed), "--ads", "none"},
            homes_.back(),
            false}));
        // An ASSERT can't be used in a function that returns a value, so a failed start is
        // recorded and the reference is still returned.
        EXPECT_TRUE(games_.back()->Start()) << games_.back()->Error();
        return *games_.back();
    }

    // A reply without a value gives a null json, which equals no expected number or boolean, so
    // pollers simply read it as "not yet".
    static json Field(e2e::GameProcess& game, const std::string& object, const std::string& field) {
        return game.Must("get " + object + " " + field).value("value", json());
    }
    // Parses the balance from the header's text, so the tests compare what the player sees. With
    // no matching text the result is -1.
    static int Gold(e2e::GameProcess& game) {
        const json tree = game.Must("tree");
        for (const auto& o : tree.value("objects", json::array()))
            if (o.value("path", "").starts_with("PermanentObjects/Header/Golds/") && o["text"].is_string())
                return std::stoi(o["text"].get<std::string>());
        return -1;
    }
    // The open question's right option (or a wrong one), once a question numbered order is open.
    static bool AnswerWhenOpen(e2e::GameProcess& game, int order, bool right) {
        // Polls up to 400 times with 0.05 s sleeps, about 20 s. The order is tested as well
        // because the previous question may still be open.
        for (int i = 0; i < 400; ++i) {
            if (Field(game, "QuizScreen", "canChooseOption") == json(true) &&
                Field(game, "QuizScreen", "QuestionOrder") == json(order))
                break;
            if (!Ok(game.Must("sleep 0.05"))) return false;
        }
        // The loop can also end by running out of tries, so the order is tested again before
        // anything is tapped.
        if (Field(game, "QuizScreen", "QuestionOrder") != json(order)) return false;
        if (!Ok(game.Must("sleep 0.7"))) return false;  // the options' entrance
        for (int i = 0; i < 4; ++i) {
            const std::string option = "Option" + std::to_string(i);
            // Taps the first option whose flag equals the wanted one; a null field matches neither
            // true nor false.
            if (Field(game, option, "isCorrectAnswer") == json(right)) return Ok(game.Must("tap " + option));
        }
        return false;
    }
    // The online button leads to the map; the match itself starts only when a node is tapped
    // there.
    static bool EnterFromMap(e2e::GameProcess& game) {
        return Ok(game.Must("tap GoToOnlineChallange")) && Ok(game.Must("wait-scene map 10"));
    }

    std::vector<std::filesystem::path> homes_;
    std::vector<std::unique_ptr<e2e::GameProcess>> games_;
};

TEST_F(OnlineEndToEnd, TwoPlayersPlayOneMatchToTheSameResult) {
    ASSERT_TRUE(backend);
    auto& a = Launch(3);
    auto& b = Launch(4);
    ASSERT_TRUE(Ok(a.Must("wait-scene main 60")));
    ASSERT_TRUE(Ok(b.Must("wait-scene main 60")));
    ASSERT_TRUE(Ok(a.Must("sleep 2")));
    const int goldA = Gold(a), goldB = Gold(b);
    ASSERT_EQ(goldA, 40);
    ASSERT_EQ(goldB, 40);
    ASSERT_TRUE(EnterFromMap(a));
    ASSERT_TRUE(EnterFromMap(b));
    // A is in the match scene before B taps, and B has to follow before the simulated opponent
    // would step in.
    ASSERT_TRUE(Ok(a.Must("tap node_1_1")));
    ASSERT_TRUE(Ok(a.Must("wait-scene online_challange 10")));
    ASSERT_TRUE(Ok(b.Must("tap node_1_1")));
    ASSERT_TRUE(Ok(b.Must("wait-scene online_challange 10")));

    // A answers every question right, B the first three only.
    for (int q = 1; q <= 10; ++q) {
        ASSERT_TRUE(AnswerWhenOpen(a, q, true)) << "question " << q;
        // B ends with 3 right and 7 wrong against A's 10 right, so there is no tie to prolong the
        // match.
        ASSERT_TRUE(AnswerWhenOpen(b, q, q <= 3)) << "question " << q;
    }
    ASSERT_TRUE(Ok(a.Must("wait-active FinishObject 30")));
    ASSERT_TRUE(Ok(b.Must("wait-active FinishObject 30")));
    EXPECT_EQ(Field(a, kMatch, "IsPlayingVSAI"), json(false));
    EXPECT_EQ(Field(b, kMatch, "IsPlayingVSAI"), json(false));
    EXPECT_EQ(Field(a, kMatch, "correctAnswers"), json(10));
    EXPECT_EQ(Field(b, kMatch, "correctAnswers"), json(3));
    // Crosswise comparison: what each game believes about its opponent must equal what the other
    // game counted for itself.
    EXPECT_EQ(Field(a, kMatch, "opponentCorrectAnswers"), Field(b, kMatch, "correctAnswers"));
    EXPECT_EQ(Field(b, kMatch, "opponentCorrectAnswers"), Field(a, kMatch, "correctAnswers"));
    EXPECT_EQ(Field(a, kMatch, "opponentWrongAnswers"), Field(b, kMatch, "wrongAnswers"));
    EXPECT_EQ(Field(b, kMatch, "opponentWrongAnswers"), Field(a, kMatch, "wrongAnswers"));
    ASSERT_TRUE(Ok(a.Must("sleep 1")));
    // The winner's header waits for the finish screen to count the gold and fly it there.
    EXPECT_EQ(Field(a, "Golds", "value"), json(goldA + 10)) << "the winner gets a dinar a right answer";
    EXPECT_EQ(Field(a, "Golds", "held"), json(true));
    EXPECT_TRUE(Ok(a.Must("wait-text GoldsAmount " + std::to_string(goldA + 10) + " 15")));
    // Seven wrong answers take B from 40 to 33, while A's ten right ones bring 50.
    EXPECT_EQ(Gold(b), goldB - 7) << "the loser gives a dinar a wrong answer";

    // Home, then the map: the winner stands on the next node, the loser where it was.
    for (auto* game : {&a, &b}) {
        ASSERT_TRUE(Ok(game->Must("tap BackToHome")));
        ASSERT_TRUE(Ok(game->Must("wait-scene main 10")));
        ASSERT_TRUE(EnterFromMap(*game));
    }
    ASSERT_TRUE(Ok(a.Must("sleep 1")));
    EXPECT_EQ(Field(a, "node_1_2", "interactable"), json(true));
    EXPECT_EQ(Field(b, "node_1_2", "interactable"), json(false));
    // Quit comes first, then Finish yields the exit code, where 0 means an orderly end.
    EXPECT_TRUE(Ok(a.Must("quit")));
    EXPECT_TRUE(Ok(b.Must("quit")));
    EXPECT_EQ(a.Finish(), 0);
    EXPECT_EQ(b.Finish(), 0);
}

TEST_F(OnlineEndToEnd, ALonePlayerMeetsTheSimulatedOpponent) {
    ASSERT_TRUE(backend);
    auto& game = Launch(5);
    ASSERT_TRUE(Ok(game.Must("wait-scene main 60")));
    ASSERT_TRUE(EnterFromMap(game));
    ASSERT_TRUE(Ok(game.Must("tap node_1_1")));
    ASSERT_TRUE(Ok(game.Must("wait-scene online_challange 10")));
    // Eight seconds lie inside the 12 s search; the six that follow make 14.
    ASSERT_TRUE(Ok(game.Must("sleep 8")));
    EXPECT_EQ(Field(game, kMatch, "IsPlayingVSAI"), json(false)) << "still searching";
    ASSERT_TRUE(Ok(game.Must("sleep 6")));  // past WAIT_TIME_BEFORE_AI (12 s)
    EXPECT_EQ(Field(game, kMatch, "IsPlayingVSAI"), json(true));
    EXPECT_EQ(Field(game, kMatch, "connected"), json(false));
    // Answering the first question shows that the match is playable without a room.
    ASSERT_TRUE(AnswerWhenOpen(game, 1, true));
    EXPECT_TRUE(Ok(game.Must("quit")));
    EXPECT_EQ(game.Finish(), 0);
}

}  // namespace
