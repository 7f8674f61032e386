// The friends list through the social layer: the backend client asks the social network
// for the player's friends, and the backend lists those of them who play.
#include "SocialFixture.h"
#include "modules/baas/API.h"

namespace Tovaro::Social::testing {
namespace {

using platform::LogLevel;
namespace baas = Tovaro::BaaS;

class SocialFriendsTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        ASSERT_TRUE(backend.PointClient());
    }
    void TearDown() override {
        SocialTest::TearDown();
    }

    template <class T, class Send>
    std::optional<T> Call(Send send) {
        return testsupport::CallAndPump<T>(engine, std::move(send));
    }

    // A device login, then the social login of `profile` with its access token; later
    // requests act for the social account.
    void BackendLogin(const std::string& name, const std::string& profile, const std::string& accessToken) {
        const std::string device = "friends-device-" + name;
        baas::LoginWithCustomIDRequest login;
        login.CustomId = device;
        ASSERT_FALSE(Call<baas::LoginResult>([&](auto cb) { baas::API::LoginWithCustomID(login, cb); })->isError);
        baas::LoginWithFacebookRequest social;
        social.CustomId = device;
        social.ProfileId = profile;
        social.Fullname = name;
        social.AccessToken = accessToken;
        auto linked = Call<baas::LoginResult>([&](auto cb) { baas::API::LoginWithFacebook(social, cb); });
        ASSERT_FALSE(linked->isError) << linked->ErrorDescription;
    }
    // A sandbox account that has played the game once.
    std::int64_t Player(const std::string& name) {
        const std::int64_t id = CreateAccount(name);
        const auto reply = backend->GetSandbox()->HandleHttp("POST", "/sandbox/oauth/authorize",
                                                             "account_id=" + std::to_string(id));
        const auto token = nlohmann::json::parse(reply.body, nullptr, false).value("access_token", "");
        BackendLogin(name, std::to_string(id), token);
        return id;
    }
};

TEST_F(SocialFriendsTest, TheFriendsWhoPlayAreListedThroughTheSocialNetwork) {
    Start();
    LogInAs("نادية");
    const std::int64_t me = MyId();
    const std::int64_t playing = Player("هالة");
    const std::int64_t absent = CreateAccount("وفاء");  // a friend who never played
    Player("غريبة");                                     // plays, but is nobody's friend here
    ASSERT_TRUE(Sandbox().AddFriendship(me, playing));
    ASSERT_TRUE(Sandbox().AddFriendship(me, absent));
    BackendLogin("نادية", std::to_string(me),
                 sdk::SocialNetwork::Current()->CurrentAccessToken()->tokenString);

    LogLines infos(LogLevel::Info);
    auto friends = Call<baas::GetFriendsResult>([](auto cb) { baas::API::GetAllFriends({}, cb); });
    ASSERT_FALSE(friends->isError) << friends->ErrorDescription;
    ASSERT_EQ(friends->Friends.size(), 1u);
    EXPECT_EQ(friends->Friends[0].ProfileId, std::to_string(playing));
    EXPECT_EQ(friends->Friends[0].DisplayName, "هالة");
    EXPECT_TRUE(infos.Has("_GetFacebookFriends_onGetContactsFinished Count=2"));
}

TEST_F(SocialFriendsTest, AFailedSocialFriendListIsLoggedAndAnswersNothing) {
    Start();
    LogInAs("سهى", {"public_profile"});
    LogLines warnings(LogLevel::Warning);
    dialogs->loginAnswers.push_back(RefuseAll());
    bool answered = false;
    baas::API::GetAllFriends({}, [&](const baas::GetFriendsResult&) { answered = true; });
    ASSERT_TRUE(Pump([&] { return warnings.Has("_GetFacebookFriends_onGetContactsFailed "); }));
    Settle();
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace Tovaro::Social::testing
