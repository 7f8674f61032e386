// Two real games as two friends: each qilaa runs headless with automation in a profile of
// its own against one reference backend in this process; both log in to the sandbox
// social network through its sheet, the operator's command makes the two accounts
// friends, and player A challenges player B from the friends scene while B waits on the
// home screen. B accepts in one run and rejects in the other.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/GameProcess.h"
#include "support/LoopbackBackend.h"

using nlohmann::json;

namespace {

::testing::AssertionResult Ok(const json& answer) {
    if (answer.value("ok", false)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << answer.dump();
}
#define ASSERT_OK(answer) ASSERT_TRUE(Ok(answer))

// The operator's command line, run beside this test program; its standard output.
std::string Operator(const std::string& args) {
    const auto binary = e2e::QilaaBinary().parent_path() / "qilaa-server";
    std::string out;
    if (FILE* p = ::popen((binary.string() + " " + args + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        ::pclose(p);
    }
    return out;
}

class FriendsEndToEnd : public ::testing::Test {
protected:
    static inline testsupport::LoopbackBackend backend;

    static void SetUpTestSuite() { backend.StartIn(e2e::MakeTempDir("qilaa-friends-e2e-backend")); }
    static void TearDownTestSuite() { backend.Stop(); }

    struct Player {
        std::filesystem::path home;
        std::unique_ptr<e2e::GameProcess> game;
        std::string account;  // the sandbox account's id
    };
    Player a, b;
    static inline int runs = 0;

    void SetUp() override {
        ASSERT_TRUE(backend);
        ASSERT_TRUE(std::filesystem::exists(e2e::QilaaBinary())) << "no game binary at " << e2e::QilaaBinary();
    }
    void TearDown() override {
        for (Player* p : {&a, &b}) {
            if (p->game && HasFailure()) {
                std::cerr << "--- automation transcript of " << p->home << "\n" << p->game->Transcript();
                const std::string err = p->game->Stderr();
                std::cerr << "--- standard error (end)\n" << err.substr(err.size() > 4000 ? err.size() - 4000 : 0) << "\n";
            }
            p->game.reset();
            std::error_code ec;
            if (!p->home.empty()) std::filesystem::remove_all(p->home, ec);
        }
    }

    // Starts a game, logs it in to the social network as a new account of this name and
    // returns when the home screen has said so.
    void Launch(Player& p, const std::string& name) {
        p.home = e2e::MakeTempDir("qilaa-friends-e2e-home");
        ASSERT_FALSE(p.home.empty());
        p.game = std::make_unique<e2e::GameProcess>(e2e::GameProcess::Options{
            {"--headless", "--automation", "--seed", "5", "--time-scale", "4", "--backend", backend->BaseUrl()}, p.home, false});
        ASSERT_TRUE(p.game->Start()) << p.game->Error();
        auto& g = *p.game;
        ASSERT_OK(g.Must("wait-scene main 60"));
        ASSERT_OK(g.Must("tap ConnectWithFacebook"));
        ASSERT_OK(g.Must("wait-active SocialNewAccountName 10"));
        ASSERT_OK(g.Must("type SocialNewAccountName " + name));
        ASSERT_OK(g.Must("tap SocialCreateAccount"));
        ASSERT_OK(g.Must("wait-active SocialSheetConfirm 10"));
        ASSERT_OK(g.Must("tap SocialSheetConfirm"));
        ASSERT_TRUE(WaitForText(g, "PermanentDialogs/Info/ForeGround/BodyScroll/BodyText", "تم تسجيل الدخول بنجاح إلى الفيسبوك"));
        ASSERT_OK(g.Must("tap PermanentDialogs/Info/ForeGround/Button"));
        // The account the sheet made, by its name: "ID<tab>NAME<tab>N friends" lines.
        const std::string list = Operator("sandbox account list --data " + backend.DataDir().string());
        const auto at = list.find("\t" + name + "\t");
        ASSERT_NE(at, std::string::npos) << list;
        const auto start = list.rfind('\n', at);
        p.account = list.substr(start == std::string::npos ? 0 : start + 1, at - (start == std::string::npos ? 0 : start + 1));
    }

    // Game time passes until the widget shows the text (line breaks of the wrapping aside).
    static bool WaitForText(e2e::GameProcess& g, const std::string& ref, const std::string& expected, int seconds = 20) {
        for (int i = 0; i <= seconds * 2; ++i) {
            const json got = g.Must("get " + ref + " text");
            std::string text = got.value("value", json()).is_string() ? got["value"].get<std::string>() : "";
            std::erase(text, '\n');
            if (text == expected) return true;
            if (!g.Must("sleep 0.5").value("ok", false)) return false;
        }
        ADD_FAILURE() << ref << " never showed \"" << expected << "\"";
        return false;
    }
    // The match is entered: the online scene.
    static bool EntersTheOnlineChallenge(e2e::GameProcess& g) {
        for (int i = 0; i < 60; ++i) {
            if (g.Must("scene").value("scene", "") == "online_challange") return true;
            if (!g.Must("sleep 0.5").value("ok", false)) return false;
        }
        return false;
    }
    // The room token the search screen shows once the join has been answered ("#" + token).
    static std::string RoomToken(e2e::GameProcess& g) {
        for (int i = 0; i < 60; ++i) {
            const json got = g.Must("get DebugTokenText text");
            const std::string text = got.value("value", json()).is_string() ? got["value"].get<std::string>() : "";
            if (text.size() > 1) return text;
            if (!g.Must("sleep 0.5").value("ok", false)) return {};
        }
        return {};
    }
    // The opponent the match controller has met (its display name), once it has one.
    static std::string OpponentName(e2e::GameProcess& g) {
        for (int i = 0; i < 60; ++i) {
            const json got = g.Must("get OnlineChallengeScene Opponent");
            const std::string name = got.value("value", json()).is_string() ? got["value"].get<std::string>() : "";
            if (!name.empty()) return name;
            if (!g.Must("sleep 0.5").value("ok", false)) return {};
        }
        return {};
    }

    // Both log in, become friends by the operator's command, and A challenges B.
    void ChallengeFromTheFriendsScene() {
        // Names of this test's own: the suite's tests share one sandbox.
        const std::string run = std::to_string(++runs);
        ASSERT_NO_FATAL_FAILURE(Launch(a, "سارة " + run));
        ASSERT_NO_FATAL_FAILURE(Launch(b, "منى " + run));
        EXPECT_EQ(Operator("sandbox friend add " + a.account + " " + b.account + " --data " + backend.DataDir().string()),
                  "");
        auto& g = *a.game;
        ASSERT_OK(g.Must("tap GoToFriendsChallenge"));
        ASSERT_OK(g.Must("wait-scene friends 10"));
        ASSERT_OK(g.Must("wait-active ChallangeButton 20"));
        ASSERT_TRUE(WaitForText(g, "StatusText", "متاح"));
        ASSERT_OK(g.Must("tap ChallangeButton"));
        ASSERT_OK(g.Must("wait-active NormalChallange 5"));
        ASSERT_OK(g.Must("tap NormalChallange"));
        // A waits under the veil; the backend answers A's questions "pending".
        ASSERT_OK(g.Must("wait-active Loading 5"));
        ASSERT_TRUE(Logged(g, "pending"));
    }
    // The game logs this line within 20 s of game time.
    static bool Logged(e2e::GameProcess& g, const std::string& text) {
        for (int i = 0; i < 40; ++i) {
            for (const auto& line : g.Must("logs").value("lines", json::array()))
                if (line.get<std::string>().find(text) != std::string::npos) return true;
            if (!g.Must("sleep 0.5").value("ok", false)) return false;
        }
        return false;
    }
    // B, on the home screen, gets the challenge dialog with A's card.
    void BSeesTheChallenge() {
        ASSERT_NO_FATAL_FAILURE(ChallengeFromTheFriendsScene());
        ASSERT_TRUE(WaitForText(*b.game, "PermanentDialogs/Confirm/ForeGround/TitleText", "طلب تحدي عادي", 30));
    }
};

TEST_F(FriendsEndToEnd, BAcceptsAndBothEnterTheOnlineChallenge) {
    ASSERT_NO_FATAL_FAILURE(BSeesTheChallenge());
    ASSERT_OK(b.game->Must("tap PermanentDialogs/Confirm/ForeGround/GreenButton"));
    // B goes straight in; A's next question about the answer (at most 5 s on) finds it
    // accepted.
    ASSERT_TRUE(EntersTheOnlineChallenge(*b.game));
    ASSERT_TRUE(EntersTheOnlineChallenge(*a.game));
    // Both joined the friends' room and met each other there.
    const std::string roomA = RoomToken(*a.game);
    EXPECT_FALSE(roomA.empty());
    EXPECT_EQ(RoomToken(*b.game), roomA);
    EXPECT_EQ(OpponentName(*a.game), "منى " + std::to_string(runs));
    EXPECT_EQ(OpponentName(*b.game), "سارة " + std::to_string(runs));
}

TEST_F(FriendsEndToEnd, BRejectsAndASeesTheRejection) {
    ASSERT_NO_FATAL_FAILURE(BSeesTheChallenge());
    ASSERT_OK(b.game->Must("tap PermanentDialogs/Confirm/ForeGround/RedButton"));
    EXPECT_TRUE(WaitForText(*a.game, "PermanentDialogs/Confirm/ForeGround/BodyScroll/BodyText",
                            "تم رفض طلب التحدي هذه المرة, يمكنك المحاولة مرةً أخرى"));
    EXPECT_EQ(a.game->Must("scene").value("scene", ""), "friends");
}

}  // namespace
