// The real game against the real backend: the qilaa binary runs headless with automation
// in a profile of its own, and the test plays it over standard input and output as a
// player would — start-up, the home screen, a personal match with right and wrong
// answers, the finish panel, the gold of the record, and the save that going home sends.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/GameProcess.h"
#include "server/api/Api.h"
#include "support/LoopbackBackend.h"

using nlohmann::json;

namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first object of a "tree" answer with this name whose path starts with prefix.
json FindInTree(const json& tree, const std::string& prefix, const std::string& name) {
    for (const auto& o : tree.value("objects", json::array()))
        if (o.value("name", "") == name && o.value("path", "").starts_with(prefix)) return o;
    return json();
}

// The answer's "ok", with the answer itself in the failure message.
::testing::AssertionResult Ok(const json& answer) {
    if (answer.value("ok", false)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << answer.dump();
}
#define EXPECT_OK(answer) EXPECT_TRUE(Ok(answer))
#define ASSERT_OK(answer) ASSERT_TRUE(Ok(answer))

class GameEndToEnd : public ::testing::Test {
protected:
    static inline testsupport::LoopbackBackend backend;

    static void SetUpTestSuite() { backend.StartIn(e2e::MakeTempDir("qilaa-e2e-backend")); }
    static void TearDownTestSuite() { backend.Stop(); }

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(e2e::QilaaBinary())) << "no game binary at " << e2e::QilaaBinary();
        home_ = e2e::MakeTempDir("qilaa-e2e-home");
        ASSERT_FALSE(home_.empty());
    }
    void TearDown() override {
        if (game_ && HasFailure()) {
            std::cerr << "--- automation transcript\n" << game_->Transcript() << "--- game's standard error (end)\n";
            const std::string err = game_->Stderr();
            std::cerr << err.substr(err.size() > 6000 ? err.size() - 6000 : 0) << "\n";
        }
        game_.reset();
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }

    e2e::GameProcess& Launch(std::vector<std::string> args, bool keepDisplay = false) {
        game_ = std::make_unique<e2e::GameProcess>(e2e::GameProcess::Options{std::move(args), home_, keepDisplay});
        EXPECT_TRUE(game_->Start()) << game_->Error();
        return *game_;
    }

    // The gold balance the header shows: the counter's text.
    std::string HeaderGold() {
        const json tree = game_->Must("tree");
        for (const auto& o : tree.value("objects", json::array()))
            if (o.value("path", "").starts_with("PermanentObjects/Header/Golds/") && o["text"].is_string())
                return o["text"].get<std::string>();
        return {};
    }
    // Game time passes until the header shows this balance (a bounded number of looks).
    bool WaitForHeaderGold(const std::string& expected) {
        for (int i = 0; i < 20; ++i) {
            if (HeaderGold() == expected) return true;
            if (!Ok(game_->Must("sleep 0.5"))) return false;
        }
        return HeaderGold() == expected;
    }

    std::filesystem::path ProfileDir() const { return home_ / "qilaa" / "default"; }

    // Waits for the question's options, then taps the right one or a wrong one.
    void Answer(bool right) {
        ASSERT_OK(game_->Must("wait-active Option0 20"));
        ASSERT_OK(game_->Must("sleep 1"));  // the options' entrance
        int correct = -1;
        int wrong = -1;
        for (int i = 0; i < 4; ++i) {
            const json answer = game_->Must("get Option" + std::to_string(i) + " isCorrectAnswer");
            ASSERT_OK(answer);
            if (answer.value("value", false)) correct = i;
            else if (wrong < 0) wrong = i;
        }
        ASSERT_GE(correct, 0) << "no option is the right answer";
        ASSERT_GE(wrong, 0);
        ASSERT_OK(game_->Must("tap Option" + std::to_string(right ? correct : wrong)));
    }

    // The backend's own view, through its request handling (no socket needed).
    json Call(const std::string& path, std::vector<std::pair<std::string, std::string>> fields) {
        server::Request request;
        request.path = path;
        request.fields.emplace_back("a", "b");
        request.fields.emplace_back("GameId", "parvel_trip");
        for (auto& f : fields) request.fields.push_back(std::move(f));
        const server::Reply reply = backend->GetApi()->Handle(request);
        auto parsed = json::parse(reply.body, nullptr, false);
        return parsed.is_discarded() ? json() : parsed;
    }

    std::filesystem::path home_;
    std::unique_ptr<e2e::GameProcess> game_;
};


TEST_F(GameEndToEnd, HelpDocumentsEveryOption) {
    auto& game = Launch({"--help"});
    const std::string text = game.Stdout();
    EXPECT_EQ(game.Finish(), 0);
    for (const char* option : {"--profile", "--backend", "--headless", "--automation", "--window", "--time-scale",
                               "--seed", "--store-sandbox", "--ads", "--help"})
        EXPECT_NE(text.find(option), std::string::npos) << option << " is not documented:\n" << text;
}

TEST_F(GameEndToEnd, WithoutADisplayItSaysHowToStartHeadless) {
    auto& game = Launch({});
    const int code = game.Finish();
    EXPECT_NE(code, 0);
    EXPECT_NE(game.Stderr().find("--headless"), std::string::npos) << game.Stderr();
}

TEST_F(GameEndToEnd, BadOptionsAreRefusedBeforeAnythingStarts) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--headless", "--ads", "sometimes"},
                                          {"--headless", "--backend", "ftp://example.org/"},
                                          {"--headless", "--profile", "../elsewhere"},
                                          {"--headless", "--no-such-option"}}) {
        auto& game = Launch(args);
        EXPECT_EQ(game.Finish(), 2) << args.back();
        EXPECT_NE(game.Stderr().find("qilaa:"), std::string::npos) << game.Stderr();
    }
}

// From launch to the main scene with the built-in backend, at normal speed. The figure is
// logged for the report; wall time is never asserted.
TEST_F(GameEndToEnd, StartsWithTheBuiltInBackendAndReachesTheMainScene) {
    auto& game = Launch({"--headless", "--automation", "--seed", "11"});
    const json reached = game.Must("wait-scene main 30");
    const double seconds = game.SecondsSinceLaunch();
    ASSERT_OK(reached);
    EXPECT_EQ(game.Must("scene").value("scene", ""), "main");

    const json logs = game.Must("logs");
    std::string ownFigure;
    for (const auto& line : logs.value("lines", json::array()))
        if (line.get<std::string>().find("Start-up: the main scene after") != std::string::npos)
            ownFigure = line.get<std::string>();
    EXPECT_FALSE(ownFigure.empty()) << logs.dump();
    std::cout << "[ measured ] launch to the main scene: " << seconds << " s (the game's own line: " << ownFigure
              << ")\n";
    RecordProperty("startup_seconds", std::to_string(seconds));

    EXPECT_OK(game.Must("quit"));
    EXPECT_EQ(game.Finish(), 0);
    // The built-in backend keeps its data in the profile folder, the log is there too.
    EXPECT_TRUE(std::filesystem::exists(ProfileDir() / "backend" / "qilaa.db"));
    EXPECT_NE(ReadFile(ProfileDir() / "qilaa.log").find("OnLoginWithCustomIdResult.Success"), std::string::npos);
}

// Headless, SIGTERM and SIGINT end the run as a quit does: the game stops on its own
// and exits with 0. Before, the headless game never read them and died by the signal
// (or, once a library caught them, ran on).
TEST_F(GameEndToEnd, QuitSignalsEndTheHeadlessGameCleanly) {
    ASSERT_TRUE(backend);
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        auto& game = Launch({"--headless", "--automation", "--backend", backend->BaseUrl(), "--seed", "3"});
        ASSERT_OK(game.Must("wait-scene main 60"));
        ASSERT_TRUE(game.Signal(signal));
        EXPECT_EQ(game.Wait(30), 0);
        const std::string log = ReadFile(ProfileDir() / "qilaa.log");
        EXPECT_NE(log.find("qilaa stopping"), std::string::npos);
    }
}

TEST_F(GameEndToEnd, PersonalMatchPaysTheRecordAndGoingHomeSavesIt) {
    ASSERT_TRUE(backend);
    auto& game = Launch({"--headless", "--automation", "--backend", backend->BaseUrl(), "--time-scale", "4",
                         "--seed", "5", "--ads", "none"});
    ASSERT_OK(game.Must("wait-scene main 60"));
    ASSERT_TRUE(WaitForHeaderGold("40")) << HeaderGold();

    ASSERT_OK(game.Must("tap GoToPersonalChallange"));
    ASSERT_OK(game.Must("wait-scene personal_challange 10"));
    ASSERT_OK(game.Must("wait-active StartQuiz 10"));
    ASSERT_OK(game.Must("sleep 1"));
    ASSERT_OK(game.Must("tap StartQuiz"));

    // Two right answers, then a wrong one ends the match.
    const int rightAnswers = 2;
    for (int question = 0; question <= rightAnswers; ++question) {
        ASSERT_NO_FATAL_FAILURE(Answer(question < rightAnswers));
        if (question < rightAnswers) {
            ASSERT_OK(game.Must("sleep 3"));  // the next question comes 2.5 s later
        }
    }

    ASSERT_OK(game.Must("wait-active FinishObject 20"));
    const json tree = game.Must("tree");
    const std::string finish = "PersonalChallengeScene/FinishObject";
    EXPECT_EQ(FindInTree(tree, finish, "CurrentScore").value("text", ""), std::to_string(rightAnswers));
    EXPECT_EQ(FindInTree(tree, finish, "BestRecord").value("text", ""), std::to_string(rightAnswers));
    EXPECT_EQ(FindInTree(tree, finish, "Golds").value("text", ""), std::to_string(rightAnswers));
    // The new record paid its value in gold.
    EXPECT_TRUE(WaitForHeaderGold(std::to_string(40 + rightAnswers))) << HeaderGold();

    ASSERT_OK(game.Must("tap backHome"));
    ASSERT_OK(game.Must("wait-scene main 10"));
    // Going home sends the change stacks; wait for the server's answer in the game's log.
    bool saved = false;
    for (int i = 0; i < 40 && !saved; ++i) {
        const json logs = game.Must("logs");
        for (const auto& line : logs.value("lines", json::array()))
            if (line.get<std::string>().find("Status saved to the server") != std::string::npos) saved = true;
        if (!saved) {
            ASSERT_OK(game.Must("sleep 0.5"));
        }
    }
    EXPECT_TRUE(saved) << "no save reached the server after going home";
    EXPECT_OK(game.Must("quit"));
    EXPECT_EQ(game.Finish(), 0);

    // What the server holds for this device's player.
    std::string deviceId = ReadFile(ProfileDir() / "device-id");
    while (!deviceId.empty() && std::isspace(static_cast<unsigned char>(deviceId.back()))) deviceId.pop_back();
    ASSERT_FALSE(deviceId.empty());
    const json login = Call("player/login_with_custom_id.php", {{"CustomId", deviceId}});
    ASSERT_FALSE(login.value("isError", true)) << login.dump();
    const std::string token = login.value("Token", "");
    const json load = Call("sync/load.php", {{"Token", token}});
    ASSERT_FALSE(load.value("isError", true)) << load.dump();
    const json payload = json::parse(load.value("Value", ""), nullptr, false);
    ASSERT_TRUE(payload.is_object()) << load.dump();
    EXPECT_EQ(payload["int"].value("gold", -1), 40 + rightAnswers) << payload.dump();
    EXPECT_FLOAT_EQ(payload["float"].value("score.personal_challenge", -1.0f), static_cast<float>(rightAnswers))
        << payload.dump();
    // The record also went to the player data the leaderboards read.
    const json data = Call("player/data/get.php", {{"Token", token}});
    EXPECT_FLOAT_EQ(data["Data"].value("persoal_score", -1.0f), static_cast<float>(rightAnswers)) << data.dump();
    EXPECT_EQ(data["Data"].value("castle_node", ""), "node_1_1") << data.dump();
}

}  // namespace

TEST_F(GameEndToEnd, AMarketPurchaseThroughTheSandboxStoreAddsThePackOnce) {
    ASSERT_TRUE(backend);
    const auto settings = home_ / "store.json";
    std::ofstream(settings) << R"({"initialize": {"result": "success", "delay": 0.2},
        "purchase": {"result": "success", "delay": 1},
        "products": [{"id": "gold2", "price": 10, "currency": "SAR", "priceText": "10.00 ر.س"},
                     {"id": "gold3", "price": 15, "currency": "SAR", "priceText": "15.00 ر.س"},
                     {"id": "gold4", "price": 22, "currency": "SAR", "priceText": "22.00 ر.س"}]})";
    auto& game = Launch({"--headless", "--automation", "--backend", backend->BaseUrl(), "--store-sandbox",
                         settings.string(), "--seed", "7", "--ads", "none"});
    ASSERT_OK(game.Must("wait-scene main 60"));
    ASSERT_TRUE(WaitForHeaderGold("40")) << HeaderGold();
    ASSERT_OK(game.Must("tap Market"));
    ASSERT_OK(game.Must("wait-scene market 10"));
    const std::string pack = "MarketScene/Content/MarketBody/Pack_gold2";
    ASSERT_OK(game.Must("wait-active " + pack + " 10"));
    ASSERT_OK(game.Must("wait-text " + pack + "/Button/Text 10.00 ر.س 10"));
    ASSERT_OK(game.Must("tap " + pack + "/Button"));
    ASSERT_OK(game.Must("wait-active Info 10"));
    EXPECT_TRUE(WaitForHeaderGold("140")) << HeaderGold();
    ASSERT_OK(game.Must("sleep 3"));
    EXPECT_EQ(HeaderGold(), "140") << "paid once";
    ASSERT_OK(game.Must("tap PermanentDialogs/Info/ForeGround/Button"));
    ASSERT_OK(game.Must("tap Home"));
    ASSERT_OK(game.Must("wait-scene main 10"));
    EXPECT_OK(game.Must("quit"));
    EXPECT_EQ(game.Finish(), 0);
}

// The player approves a purchase and the game is killed before the store delivers it: the
// next start pays the pack, once, and a further restart pays nothing more.
TEST_F(GameEndToEnd, APurchaseApprovedBeforeTheGameIsKilledIsPaidOnceAfterARestart) {
    ASSERT_TRUE(backend);
    const auto settings = home_ / "store.json";
    std::ofstream(settings) << R"({"initialize": {"result": "success", "delay": 0.2},
        "purchase": {"result": "success", "delay": 30},
        "products": [{"id": "gold2"}, {"id": "gold3"}, {"id": "gold4"}]})";
    const std::vector<std::string> args = {"--headless", "--automation", "--backend", backend->BaseUrl(),
                                           "--store-sandbox", settings.string(), "--seed", "5", "--ads", "none"};
    const auto ledger = ProfileDir() / "store-sandbox-purchases.json";
    {
        auto& game = Launch(args);
        ASSERT_OK(game.Must("wait-scene main 60"));
        ASSERT_TRUE(WaitForHeaderGold("40")) << HeaderGold();
        ASSERT_OK(game.Must("tap Market"));
        ASSERT_OK(game.Must("wait-scene market 10"));
        const std::string pack = "MarketScene/Content/MarketBody/Pack_gold3";
        ASSERT_OK(game.Must("wait-active " + pack + " 10"));
        ASSERT_OK(game.Must("tap " + pack + "/Button"));
        bool approved = false;
        for (int i = 0; i < 20 && !approved; ++i) {
            approved = ReadFile(ledger).find("gold3") != std::string::npos;
            if (!approved) {
                ASSERT_OK(game.Must("sleep 0.2"));
            }
        }
        ASSERT_TRUE(approved) << "the approval is on disk";
        EXPECT_EQ(HeaderGold(), "40");
        game.Kill();
    }
    {
        auto& game = Launch(args);
        ASSERT_OK(game.Must("wait-scene main 60"));
        EXPECT_TRUE(WaitForHeaderGold("540")) << HeaderGold();
        ASSERT_OK(game.Must("sleep 2"));
        EXPECT_EQ(HeaderGold(), "540") << "paid once";
        EXPECT_EQ(ReadFile(ledger).find("gold3"), std::string::npos) << "acknowledged: " << ReadFile(ledger);
        EXPECT_OK(game.Must("quit"));
        EXPECT_EQ(game.Finish(), 0);
    }
    auto& game = Launch(args);
    ASSERT_OK(game.Must("wait-scene main 60"));
    ASSERT_OK(game.Must("sleep 2"));
    EXPECT_EQ(HeaderGold(), "540");
    EXPECT_OK(game.Must("quit"));
    EXPECT_EQ(game.Finish(), 0);
}

TEST_F(GameEndToEnd, TheRandomChallengeOpensTheMapOnThePlayersNode) {
    auto& game = Launch({"--headless", "--automation", "--seed", "7", "--ads", "none"});
    ASSERT_OK(game.Must("wait-scene main 60"));
    ASSERT_TRUE(WaitForHeaderGold("40")) << HeaderGold();
    ASSERT_OK(game.Must("tap GoToOnlineChallange"));
    ASSERT_OK(game.Must("wait-scene map 10"));
    ASSERT_OK(game.Must("sleep 3"));

    // A fresh player stands on node 1 of castle 1: it carries the attention effect, is
    // on screen above the footer and can be pressed; the next node is locked.
    const json ring = game.Must("find MapScene/MapScroll/Content/MapGroup1/Page1/Nodes/node_1_1/AttentionEffect");
    ASSERT_OK(ring);
    EXPECT_TRUE(ring["object"].value("active", false)) << ring.dump();
    const json node = game.Must("find node_1_1");
    ASSERT_OK(node);
    const json rect = node["object"]["rect"];
    ASSERT_TRUE(rect.is_array()) << node.dump();
    EXPECT_GE(rect[1].get<int>(), 0);
    EXPECT_LE(rect[1].get<int>() + rect[3].get<int>(), 960 - 120) << "hidden under the footer";
    EXPECT_TRUE(game.Must("get node_1_1 interactable").value("value", false));
    EXPECT_FALSE(game.Must("get node_1_2 interactable").value("value", true));
    EXPECT_FALSE(game.Must("get castle_1 interactable").value("value", true)) << "its nodes are being played";
    EXPECT_NE(ReadFile(ProfileDir() / "qilaa.log").find("castle_node=node_1_1"), std::string::npos)
        << "the backend is told the first node";

    ASSERT_OK(game.Must("key back"));
    ASSERT_OK(game.Must("wait-scene main 10"));
    EXPECT_OK(game.Must("quit"));
    EXPECT_EQ(game.Finish(), 0);
}

TEST_F(GameEndToEnd, ADueCastleOpensItsChallengeAndWinningItOpensTheNextCastle) {
    auto& game = Launch({"--headless", "--automation", "--seed", "11", "--ads", "none", "--time-scale", "10",
                         "--developer-keys"});
    ASSERT_OK(game.Must("wait-scene main 60"));
    ASSERT_TRUE(WaitForHeaderGold("40")) << HeaderGold();
    ASSERT_OK(game.Must("tap GoToOnlineChallange"));
    ASSERT_OK(game.Must("wait-scene map 10"));
    // Ten nodes passed with the developer key: castle 1's challenge is due.
    for (int node = 1; node <= 10; ++node) {
        ASSERT_OK(game.Must("key n"));
        ASSERT_OK(game.Must("sleep 0.5"));
    }
    ASSERT_OK(game.Must("sleep 2"));
    // The attention effect of a widget on page 1 or 2 (a hidden effect is not found).
    auto attention = [&](const std::string& widget) {
        const std::string page = widget.find("_2") != std::string::npos ? "Page2" : "Page1";
        const std::string under = widget.starts_with("node") ? page + "/Nodes/" : page + "/";
        const json found = game.Must("find MapScene/MapScroll/Content/MapGroup1/" + under + widget + "/AttentionEffect");
        return found.value("ok", false) && found["object"].value("active", false);
    };
    EXPECT_TRUE(game.Must("get castle_1 interactable").value("value", false)) << "a due castle can be pressed";
    EXPECT_TRUE(attention("castle_1"));
    EXPECT_FALSE(attention("node_1_10")) << "no node is current while the castle is due";

    ASSERT_OK(game.Must("tap castle_1"));
    ASSERT_OK(game.Must("wait-active GreenButton 10"));
    ASSERT_OK(game.Must("tap GreenButton"));
    ASSERT_OK(game.Must("wait-scene castle_challange 10"));
    // Castle 1: ten questions, each on its own countdown; all answered right.
    for (int question = 0; question < 10; ++question) {
        ASSERT_NO_FATAL_FAILURE(Answer(true)) << "question " << question + 1;
        ASSERT_OK(game.Must("sleep 3"));  // the next question comes 2.5 s later
    }
    ASSERT_OK(game.Must("wait-active FinishObject 20"));
    EXPECT_OK(game.Must("wait-active YouWon 1"));
    EXPECT_EQ(game.Must("find CorrectAnswersValue")["object"].value("text", ""), "10");
    ASSERT_OK(game.Must("tap BackToMap"));
    ASSERT_OK(game.Must("wait-scene map 10"));
    ASSERT_OK(game.Must("sleep 3"));
    // Beaten: castle 2 is being played from its first node, which carries the attention.
    EXPECT_TRUE(game.Must("get castle_1 interactable").value("value", false)) << "a beaten castle tells its story";
    EXPECT_FALSE(game.Must("get castle_2 interactable").value("value", true));
    EXPECT_TRUE(game.Must("get node_2_1 interactable").value("value", false));
    EXPECT_TRUE(attention("node_2_1"));
    EXPECT_FALSE(game.Must("get node_2_2 interactable").value("value", true));
    ASSERT_OK(game.Must("key back"));
    ASSERT_OK(game.Must("wait-scene main 10"));
    EXPECT_TRUE(WaitForHeaderGold("60")) << "20 gold for the castle: " << HeaderGold();
    EXPECT_NE(ReadFile(ProfileDir() / "qilaa.log").find("castle_node=node_2_1"), std::string::npos)
        << "the backend is told the new castle's first node";
    EXPECT_OK(game.Must("quit"));
    EXPECT_EQ(game.Finish(), 0);
}

TEST_F(GameEndToEnd, TheSettingsMuteSwitchesSurviveARestart) {
    ASSERT_TRUE(backend);
    const std::vector<std::string> args = {"--headless", "--automation", "--backend", backend->BaseUrl(), "--seed",
                                           "3", "--ads", "none"};
    {
        auto& game = Launch(args);
        ASSERT_OK(game.Must("wait-scene main 60"));
        ASSERT_OK(game.Must("tap Settings"));
        ASSERT_OK(game.Must("wait-scene settings 10"));
        ASSERT_OK(game.Must("wait-active MuteMusic 10"));
        EXPECT_EQ(game.Must("get MuteMusic isOn").value("value", true), false);
        ASSERT_OK(game.Must("tap MuteMusic"));
        EXPECT_EQ(game.Must("get MuteMusic isOn").value("value", false), true);
        EXPECT_OK(game.Must("quit"));
        EXPECT_EQ(game.Finish(), 0);
    }
    auto& again = Launch(args);
    ASSERT_OK(again.Must("wait-scene main 60"));
    ASSERT_OK(again.Must("tap Settings"));
    ASSERT_OK(again.Must("wait-active MuteMusic 10"));
    EXPECT_EQ(again.Must("get MuteMusic isOn").value("value", false), true) << "stored for the next run";
    EXPECT_EQ(again.Must("get MuteSound isOn").value("value", true), false);
    EXPECT_OK(again.Must("quit"));
    EXPECT_EQ(again.Finish(), 0);
}
