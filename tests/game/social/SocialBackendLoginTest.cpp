// A social login in the running game reaches the backend with the social network's access
// token, and the backend links the profile for it: the whole way from the sandbox's login
// dialog through start-up's login handling to the backend's check.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "game/shell/StartupFixture.h"
#include "platform/social/DialogHook.h"
#include "platform/social/SandboxSocialNetwork.h"
#include "server/api/Api.h"

namespace {

namespace sdk = platform::social;
using Tovaro::BaaS::API;

// The player makes a new account in the login dialog and grants what is asked.
struct NewAccountDialog : sdk::DialogHook {
    void ShowLogin(const sdk::LoginDialog& dialog, std::function<void(sdk::LoginAnswer)> answer) override {
        answer(sdk::LoginAnswer{false, {}, "سارة", dialog.permissions});
    }
    void ShowAppRequest(const sdk::AppRequestDialog&, std::function<void(sdk::AppRequestAnswer)> answer) override {
        answer({true, {}});
    }
    void ShowFeed(const sdk::FeedDialog&, std::function<void(sdk::FeedAnswer)> answer) override { answer({true}); }
};

class SocialBackendLoginTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        OpenNetwork();
    }
    // The social network's SDK as a fresh process finds it: its session is on disk.
    void OpenNetwork() {
        network = sdk::SandboxSocialNetwork::Create({sdk::SandboxSocialNetwork::UrlBesideBackend(backend->BaseUrl()),
                                                     Dir() / "social-session.json", nullptr, {}});
        network->SetDialogHook(std::make_shared<NewAccountDialog>());
        sdk::SocialNetwork::SetCurrent(network);
    }
    void TearDown() override {
        StartupFixture::TearDown();
        sdk::SocialNetwork::SetCurrent(nullptr);
    }

    std::shared_ptr<sdk::SandboxSocialNetwork> network;
};

TEST_F(SocialBackendLoginTest, TheGamesSocialLoginIsVerifiedAndLinked) {
    StartUp();
    auto& initializer = *GameInitializer::Instance;
    const std::string devicePlayer = std::to_string(initializer.PlayerId_WithCustomId);
    ASSERT_EQ(API::Session()->PlayerId, devicePlayer);

    Tovaro::Social::SocialsManager::Login(Tovaro::Social::PlatformType::Facebook);
    ASSERT_TRUE(Pump([&] { return API::Session()->PlayerId != devicePlayer; }))
        << "the backend refused the game's social login";
    ASSERT_NE(API::Session()->PlayerId, devicePlayer);

    // The session now acts for the profile's account, named after the profile; it is
    // based on this device's own player, whose status needs no load.
    server::Request info{"player/get_info.php", {{"GameId", API::GameName}, {"Token", API::PlayerToken().value_or("")}}};
    const auto reply = nlohmann::json::parse(backend->GetApi()->Handle(info).body);
    EXPECT_EQ(reply.value("DisplayName", ""), "سارة") << reply.dump();
    EXPECT_EQ(initializer.PlayerId_WithFacebook, initializer.PlayerId_WithCustomId);
}

TEST_F(SocialBackendLoginTest, ARestartWithTheSocialSessionKeptLogsInAsTheSocialAccount) {
    StartUp();
    const std::string devicePlayer = API::Session()->PlayerId.value_or("");
    const std::string deviceName = PermanentObjects::Instance->Header->Profile->Name->Logical();
    Tovaro::Social::SocialsManager::Login(Tovaro::Social::PlatformType::Facebook);
    ASSERT_TRUE(Pump([&] { return API::Session()->PlayerId != devicePlayer; }));
    const std::string socialPlayer = API::Session()->PlayerId.value_or("");

    Relaunch();
    OpenNetwork();
    StartUp();
    ASSERT_TRUE(Tovaro::Social::SocialsManager::IsLoggedIn(Tovaro::Social::PlatformType::Facebook));
    EXPECT_TRUE(Pump([&] { return API::Session()->PlayerId == socialPlayer; }))
        << "start-up stayed with the device's player " << API::Session()->PlayerId.value_or("");
    EXPECT_EQ(std::to_string(NetworkHandler::Game::player().Id), socialPlayer);
    // The header names the social account as the backend knows it (the suite shares one
    // backend, which keeps display names unique, so a later test's "سارة" may be renamed).
    server::Request info{"player/get_info.php", {{"GameId", API::GameName}, {"Token", API::PlayerToken().value_or("")}}};
    const auto reply = nlohmann::json::parse(backend->GetApi()->Handle(info).body);
    const std::string header = PermanentObjects::Instance->Header->Profile->Name->Logical();
    EXPECT_EQ(header, reply.value("DisplayName", "")) << reply.dump();
    EXPECT_NE(header, deviceName);
}

}  // namespace
