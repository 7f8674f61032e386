#pragma once
// The handler-level backend with the sandbox social network beside it and the sandbox's
// token check installed, as the server installs them. Social accounts are created and
// logged in through the sandbox's own paths, so the access tokens are the ones it issues.
#include <memory>
#include <string>

#include "ServerTestSupport.h"
#include "server/sandbox/SandboxNetwork.h"
#include "server/sandbox/SandboxTokenVerifier.h"

namespace servertest {

// A sandbox account and the access token of its login.
struct SocialAccount {
    std::string profileId;
    std::string accessToken;
};

class SocialApiFixture : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        auto opened = server::sandbox::SandboxNetwork::Open(dir_.Path() / "sandbox.db");
        ASSERT_TRUE(opened) << opened.Error();
        sandbox_ = std::move(*opened);
        sandbox_->now = [this] { return now_; };
        api_->Context().config.socialTokens =
            std::make_shared<server::sandbox::SandboxTokenVerifier>(sandbox_->Store());
    }
    void TearDown() override { api_->Context().config.socialTokens.reset(); }

    nlohmann::json Sandbox(const std::string& path, const Fields& fields) {
        const auto reply = sandbox_->HandleHttp("POST", "/sandbox/" + path, FormEncode(fields));
        EXPECT_EQ(reply.status, 200) << path << ": " << reply.body;
        return nlohmann::json::parse(reply.body, nullptr, false);
    }
    SocialAccount NewSocialAccount(const std::string& name) {
        const std::string id = Sandbox("accounts/create", {{"name", name}}).value("id", "");
        return {id, Sandbox("oauth/authorize", {{"account_id", id}}).value("access_token", "")};
    }

    // The social login as the client frames it, with the account's access token.
    nlohmann::json SocialLogin(const std::string& token, const SocialAccount& who, const std::string& fullname) {
        return Call("player/login_with_facebook.php", {{"GameId", "parvel_trip"},
                                                       {"Token", token},
                                                       {"ProfileId", who.profileId},
                                                       {"Avatar", "https://pics.example/" + who.profileId + ".png"},
                                                       {"Fullname", fullname},
                                                       {"CustomId", "unused"},
                                                       {"AccessToken", who.accessToken}});
    }

    std::unique_ptr<server::sandbox::SandboxNetwork> sandbox_;
};

}  // namespace servertest
