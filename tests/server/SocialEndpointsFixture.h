#pragma once
// The handler-level backend with the social storage, the player-state storage and the
// sandbox network's friend lists installed, as the server installs them, and players
// made through the real login paths.
#include <string>

#include "SocialFixture.h"
#include "server/sandbox/SandboxFriendSource.h"

namespace servertest {

struct TestPlayer {
    std::string token;
    std::string id;
    std::string profileId;  // empty for a device player
};

class SocialEndpointsFixture : public SocialApiFixture {
protected:
    void SetUp() override {
        SocialApiFixture::SetUp();
        auto& config = api_->Context().config;
        config.socialFriends = std::make_shared<server::sandbox::SandboxFriendSource>(sandbox_->Store());
    }
    void TearDown() override {
        api_->Context().config.socialFriends.reset();
        SocialApiFixture::TearDown();
    }

    TestPlayer Device(const std::string& name, const std::string& group = "2") {
        const auto login = Call("player/login_with_custom_id.php", {{"GameId", "parvel_trip"},
                                                                    {"CustomId", "device-" + name},
                                                                    {"Group", group},
                                                                    {"l", "ar"},
                                                                    {"os", "android"}});
        TestPlayer p{login.value("Token", ""), login.value("PlayerID", ""), ""};
        ExpectOk(As(p, "player/update_display_name.php", {{"DisplayName", name}}));
        return p;
    }
    // A device login, then the social login of a new sandbox account of that name.
    TestPlayer Social(const std::string& name, const std::string& group = "2") {
        const TestPlayer device = Device("device " + name, group);
        const SocialAccount account = NewSocialAccount(name);
        const auto login = SocialLogin(device.token, account, name);
        return {login.value("Token", ""), login.value("PlayerID", ""), account.profileId};
    }
    void Befriend(const TestPlayer& a, const TestPlayer& b) {
        ASSERT_TRUE(sandbox_->Store().AddFriendship(std::stoll(a.profileId), std::stoll(b.profileId)));
    }

    nlohmann::json As(const TestPlayer& p, const std::string& path, Fields fields = {}, int status = 200) {
        fields.insert(fields.begin(), {{"GameId", "parvel_trip"}, {"Token", p.token}});
        return Call(path, std::move(fields), status);
    }
    static std::vector<std::string> Names(const nlohmann::json& players) {
        std::vector<std::string> out;
        for (const auto& p : players) out.push_back(p.value("DisplayName", ""));
        return out;
    }
};

}  // namespace servertest
