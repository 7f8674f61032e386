// The sandbox SDK on its own: the login file that keeps a session across runs (and keeps
// its token to the owner), and answers that never arrive inside the call that asked.
// Its conversations with the real sandbox are tested with the game's login sheet.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/TempDir.h"
#include "platform/Log.h"
#include "platform/social/SandboxSocialNetwork.h"

namespace {

using namespace platform::social;

// A hook that is present but never calls back. An answer received while it is installed therefore
// comes from the network object itself, not from a dialog.
struct NoDialogs : DialogHook {
    void ShowLogin(const LoginDialog&, std::function<void(LoginAnswer)>) override {}
    void ShowAppRequest(const AppRequestDialog&,
                        std::function<void(AppRequestAnswer)>) override {}
    void ShowFeed(const FeedDialog&, std::function<void(FeedAnswer)>) override {}
};


mode_t ModeOf(const std::filesystem::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    // Masks off the file type and special bits, leaving the nine permission bits that compare
    // directly with values such as 0600.
    return st.st_mode & 0777;
}

TEST(SocialSessionFile, KeepsTheLoginOwnerOnlyAndSurvivesARestart) {
    testutil::TempDir dir;
    const auto file = dir.Path() / "social-session.json";
    SocialSession s{"secret-token", "17", "Layla", {"public_profile", "user_friends"}, {"publish_actions"}};
    platform::Expected<void> saved = s.Save(file);
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(ModeOf(file), 0600u);
    // A leftover temporary file would be a second copy of the token on disk.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    // A later run finds the same login: the SDK reports it once initialised.
    auto network = SandboxSocialNetwork::Create({"http://127.0.0.1:9/sandbox/", file, nullptr, {}});
    bool initDone = false;
    network->Init([&] { initDone = true; });
    // Init only queues its work: neither the callback nor the initialised state appears until Pump
    // runs.
    EXPECT_FALSE(initDone);
    EXPECT_FALSE(network->IsInitialized());
    network->Pump();
    EXPECT_TRUE(initDone);
    ASSERT_TRUE(network->IsLoggedIn());
    auto token = network->CurrentAccessToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(token->userId, "17");
    EXPECT_TRUE(token->Has("user_friends"));
    // Has looks at granted permissions only. A declined one is kept in its own list, so "declined"
    // and "never asked for" stay distinct.
    EXPECT_FALSE(token->Has("publish_actions"));
    EXPECT_EQ(token->declinedPermissions, std::vector<std::string>{"publish_actions"});

    // A file others could read is closed to them; logging out removes it.
    ::chmod(file.c_str(), 0644);
    auto loaded = SocialSession::Load(file);
    // Two questions in one: whether the load succeeded, and whether it found a session.
    ASSERT_TRUE(loaded && *loaded);
    // Load itself narrowed the mode from 0644 to 0600; nothing was saved in between.
    EXPECT_EQ(ModeOf(file), 0600u);
    network->LogOut();
    EXPECT_FALSE(network->IsLoggedIn());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(SocialSessionFile, ADamagedFileMeansLoggedOutWithAWarning) {
    testutil::TempDir dir;
    const auto file = dir.Path() / "social-session.json";
    // Three kinds of damage: text that isn't JSON, a missing token, and a token that is present
    // but empty. The last two parse well, so the fields must be checked too.
    for (const char* text : {"{not json", R"({"user_id":"3"})", R"({"access_token":"","user_id":"3"})"}) {
        // Written anew in each round, because opening a damaged file also removes it, as the last
        // check of the loop shows.
        std::ofstream(file) << text;
        std::vector<std::string> warnings;
        const auto sink = platform::Log::AddSink([&](platform::LogLevel level, std::string_view line) {
            if (level == platform::LogLevel::Warning) warnings.emplace_back(line);
        });
        auto network = SandboxSocialNetwork::Create({"http://127.0.0.1:9/sandbox/", file, nullptr, {}});
        network->Init({});
        network->Pump();
        platform::Log::RemoveSink(sink);
        // Damage costs the user the login but doesn't stop initialisation, so a new login remains
        // possible.
        EXPECT_TRUE(network->IsInitialized());
        EXPECT_FALSE(network->IsLoggedIn()) << text;
        EXPECT_FALSE(network->CurrentAccessToken()) << text;
        ASSERT_EQ(warnings.size(), 1u) << text;
        EXPECT_NE(warnings[0].find("damaged"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST(SandboxSocialNetwork, RefusalsKnownAtOnceArriveOnTheNextPumpOnlyOnce) {
    testutil::TempDir dir;
    auto network = SandboxSocialNetwork::Create({"", dir.Path() / "s.json", nullptr, {}});
    std::vector<std::string> answers;
    // Asked before Init, and refused for that reason even though Init is called before the first
    // Pump: the answer is settled when the request is made, and only its delivery waits.
    network->LogInWithReadPermissions({"public_profile"}, [&](const LoginResult& r) { answers.push_back(r.error); });
    network->Init({});
    // These three come after Init but before any Pump, and are refused for the missing login, not
    // for the missing initialisation.
    network->GraphRequest("/me", HttpMethod::Get, {}, [&](const GraphResult& r) { answers.push_back(r.error); });
    network->AppRequest({}, [&](const AppRequestResult& r) { answers.push_back(r.error); });
    network->FeedShare({}, [&](const ShareResult& r) { answers.push_back(r.error); });
    EXPECT_TRUE(answers.empty());
    network->Pump();
    // The second Pump would repeat an answer that had been left in the queue; the exact list below
    // rules that out and also fixes the order to that of the requests.
    network->Pump();
    EXPECT_EQ(answers, (std::vector<std::string>{"The social network is not initialised", "Not logged in",
                                                 "Not logged in", "Not logged in"}));

    // Initialised but with no dialog to show and no address to reach.
    answers.clear();
    network->LogInWithReadPermissions({"public_profile"}, [&](const LoginResult& r) { answers.push_back(r.error); });
    // With a hook set, the login gets past the dialog check and meets the next obstacle, the empty
    // address given to Create.
    network->SetDialogHook(std::make_shared<NoDialogs>());
    network->LogInWithReadPermissions({"public_profile"}, [&](const LoginResult& r) { answers.push_back(r.error); });
    // Several frames are allowed, since the checks are on which answers arrive and in what order,
    // not on the frame that brings them.
    for (int frame = 0; frame < 3; ++frame) network->Pump();
    EXPECT_EQ(answers, (std::vector<std::string>{"The social network's login dialog is not available",
                                                 "The sandbox social network's address is not configured"}));
}

// The sandbox takes the place of the backend's "api" segment, with or without a slash at its end.
// A backend at the root has no segment to replace, so "sandbox/" is simply added.
TEST(SandboxSocialNetwork, FindsTheSandboxBesideTheBackend) {
    EXPECT_EQ(SandboxSocialNetwork::UrlBesideBackend("http://127.0.0.1:8080/api/"), "http://127.0.0.1:8080/sandbox/");
    EXPECT_EQ(SandboxSocialNetwork::UrlBesideBackend("http://h:1/api"), "http://h:1/sandbox/");
    EXPECT_EQ(SandboxSocialNetwork::UrlBesideBackend("http://h:1/"), "http://h:1/sandbox/");
}

}  // namespace

