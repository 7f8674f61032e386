// Push messages end to end: the device's push client registers with the sandbox push
// service of the reference backend on loopback, the backend client links the token, a
// friend's challenge is recorded once for that device, and the client raises it once.
#include <gtest/gtest.h>

#include "CloudBackend.h"
#include "platform/push/SandboxPushMessaging.h"
#include "server/sandbox/PushSandbox.h"

namespace Tovaro::BaaS::testing {
namespace {

class PushMessages : public CloudBackend {
protected:
    void SetUp() override {
        CloudBackend::SetUp();
        SwitchProfile("phone");
        client_ = platform::push::SandboxPushMessaging::Create(Options());
        hook_ = engine.AddFrameHook([this] { client_->Pump(engine.Time().unscaledDeltaTime); });
        client_->SetHandlers([this](const std::string& token) { tokens_.push_back(token); },
                             [this](const platform::push::Message* m) {
                                 if (m) messages_.push_back(*m);
                             });
    }
    void TearDown() override {
        hook_.Disconnect();
        client_.reset();
        CloudBackend::TearDown();
    }

    // The push service beside the loopback backend, asked every second.
    static platform::push::SandboxPushOptions Options() {
        platform::push::SandboxPushOptions options;
        options.baseUrl = platform::push::SandboxPushMessaging::UrlBesideBackend(backend->BaseUrl());
        options.pollSeconds = 1;
        return options;
    }

    std::shared_ptr<platform::push::SandboxPushMessaging> client_;
    engine::Connection hook_;
    std::vector<std::string> tokens_;
    std::vector<platform::push::Message> messages_;
};

TEST_F(PushMessages, AFriendsChallengeIsRecordedOnceAndRaisedOnTheChallengedDevice) {
    ASSERT_TRUE(Pump([&] { return !tokens_.empty(); }));
    const std::string token = tokens_.back();
    const std::string challengedId = LoginAs("push-challenged");
    API::Session()->CurrentPushToken = [token] { return std::optional<std::string>(token); };
    auto linked = Call<LinkWithFirebaseTokenResult>([](auto cb) { API::LinkWithFirebaseToken({}, cb); });
    ASSERT_TRUE(linked && !linked->isError) << (linked ? linked->ErrorDescription : "no reply");

    LoginAs("push-challenger");
    SendPlayerChallengeRequest challenge;
    challenge.PlayerId = challengedId;
    auto sent = Call<SendPlayerChallengeResult>([&](auto cb) { API::SendPlayerChallenge(challenge, cb); });
    ASSERT_TRUE(sent && !sent->isError) << (sent ? sent->ErrorDescription : "no reply");

    auto recorded = backend->GetPushSandbox()->Store().AllMessages(100);
    ASSERT_TRUE(recorded);
    ASSERT_EQ(recorded->size(), 1u);
    EXPECT_EQ(recorded->front().type, "challenge");

    ASSERT_TRUE(Pump([&] { return !messages_.empty(); }, 600));
    engine.RunFor(3, 1.0 / 60);  // later polls bring nothing new
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].from, "parvel_trip");
    EXPECT_EQ(messages_[0].messageType, "challenge");
    EXPECT_FALSE(messages_[0].notificationOpened);
    ASSERT_TRUE(messages_[0].notification);
    EXPECT_FALSE(messages_[0].notification->body.empty());
    EXPECT_EQ(tokens_.size(), 1u);

    // The next run keeps the token and does not raise the message again.
    client_ = platform::push::SandboxPushMessaging::Create(Options());
    client_->SetHandlers([this](const std::string& t) { tokens_.push_back(t); },
                         [this](const platform::push::Message* m) {
                             if (m) messages_.push_back(*m);
                         });
    ASSERT_TRUE(Pump([&] { return tokens_.size() == 2; }));
    EXPECT_EQ(tokens_[1], token);
    engine.RunFor(3, 1.0 / 60);
    EXPECT_EQ(messages_.size(), 1u);
}

}  // namespace
}  // namespace Tovaro::BaaS::testing
