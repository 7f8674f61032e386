// The social login only links a device to a profile the social network vouches for: the
// access token must be live and the profile's own.
#include <fstream>
#include <iterator>

#include "SocialFixture.h"
#include "server/Log.h"
#include "server/Server.h"

namespace servertest {
namespace {

class SocialLoginTest : public SocialApiFixture {
protected:
    nlohmann::json Claim(const std::string& token, const std::string& profileId,
                         const std::optional<std::string>& accessToken) {
        Fields fields{{"GameId", "parvel_trip"}, {"Token", token}, {"ProfileId", profileId}, {"Fullname", "Mallory"}};
        if (accessToken) fields.emplace_back("AccessToken", *accessToken);
        return Call("player/login_with_facebook.php", fields);
    }
    std::string DisplayNameOf(const std::string& token) {
        return Call("player/get_info.php", {{"GameId", "parvel_trip"}, {"Token", token}}).value("DisplayName", "");
    }
};

TEST_F(SocialLoginTest, TheProfilesOwnAccessTokenLogsInAndIsNotKept) {
    const auto device = Login("device-1");
    const SocialAccount sara = NewSocialAccount("Sara");
    const auto social = SocialLogin(device["Token"], sara, "سارة");
    ExpectOk(social);
    EXPECT_TRUE(social["NewlyCreated"].get<bool>());
    EXPECT_EQ(social["BaseId"], device["PlayerID"]);
    EXPECT_EQ(DisplayNameOf(social["Token"]), "سارة");

    // A later login with a fresh token of the same account finds the same player.
    const std::string fresh = Sandbox("oauth/authorize", {{"account_id", sara.profileId}})["access_token"];
    const auto again = SocialLogin(TokenOf("device-2"), {sara.profileId, fresh}, "سارة");
    EXPECT_FALSE(again["NewlyCreated"].get<bool>());
    EXPECT_EQ(again["PlayerID"], social["PlayerID"]);

    for (const char* file : {"qilaa.db", "qilaa.db-wal"}) {
        std::ifstream in(dir_.Path() / file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(sara.accessToken), std::string::npos) << file;
        EXPECT_EQ(bytes.find(fresh), std::string::npos) << file;
    }
}

TEST_F(SocialLoginTest, ClaimsWithoutTheProfilesLiveTokenAreRefusedAndLinkNothing) {
    // The victim's profile is linked to the victim's phone; the attacker has a phone and a
    // sandbox account of their own, and knows the victim's profile id.
    const SocialAccount victim = NewSocialAccount("Victim");
    const auto victimPlayer = SocialLogin(Login("victim-phone")["Token"], victim, "الضحية");
    ExpectOk(victimPlayer);
    const SocialAccount unlinked = NewSocialAccount("Not yet playing");
    const SocialAccount mallory = NewSocialAccount("Mallory");
    const std::string revoked = Sandbox("oauth/authorize", {{"account_id", victim.profileId}})["access_token"];
    Sandbox("oauth/revoke", {{"access_token", revoked}});

    const std::string attacker = TokenOf("attacker-phone");
    const std::string attackerName = DisplayNameOf(attacker);
    struct Case {
        const char* what;
        std::optional<std::string> accessToken;
        std::string type;
    } cases[] = {
        {"no access token", std::nullopt, "missing"},
        {"empty access token", "", "missing"},
        {"unknown access token", "0123456789abcdef0123456789abcdef", "wrong"},
        {"another account's token", mallory.accessToken, "wrong"},
        {"a revoked token of the profile", revoked, "wrong"},
        {"over-long token", std::string(5000, 'a'), "wrong"},
    };
    for (const auto* target : {&victim, &unlinked}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " for profile " + target->profileId);
            ExpectError(Claim(attacker, target->profileId, c.accessToken), c.type, "AccessToken");
        }
    }
    // The profile id must be the account's own spelling, not one that parses to it.
    ExpectError(Claim(attacker, "0" + victim.profileId, victim.accessToken), "wrong", "AccessToken");

    // The attacker's session still acts for the attacker's device account.
    EXPECT_EQ(DisplayNameOf(attacker), attackerName);
    // No account was made for the unlinked profile: its owner's first login creates it.
    EXPECT_TRUE(SocialLogin(TokenOf("owner-phone"), unlinked, "")["NewlyCreated"].get<bool>());
    // The victim's own login still finds the victim's player.
    EXPECT_EQ(SocialLogin(TokenOf("victim-phone"), victim, "")["PlayerID"], victimPlayer["PlayerID"]);
}

TEST_F(SocialLoginTest, AnExpiredAccessTokenIsRefused) {
    const SocialAccount sara = NewSocialAccount("Sara");
    now_ += server::sandbox::SandboxNetwork::kTokenLifetimeSeconds + 1;
    ExpectError(SocialLogin(TokenOf("device-1"), sara, "سارة"), "wrong", "AccessToken");
}

class UnverifiedSocialLoginTest : public ApiFixture {};

// Without a way to ask the social network, no social login is taken on trust.
TEST_F(UnverifiedSocialLoginTest, SocialLoginsAreRefused) {
    const auto reply =
        Call("player/login_with_facebook.php",
             {{"GameId", "parvel_trip"}, {"Token", TokenOf("device-1")}, {"ProfileId", "1"}, {"AccessToken", "t"}},
             500);
    ExpectError(reply, "server_error", "");
}

server::ServerOptions BackendOptions(const TempDir& dir, bool sandbox) {
    server::Log::SetVerbose(false);
    server::ServerOptions options;
    options.dataDir = dir.Path();
    options.questionBank = FixtureBank();
    options.threads = 1;
    options.sandbox = sandbox;
    return options;
}

// The server as the game starts it checks social logins against the sandbox it hosts.
TEST(SocialLoginServerTest, TheServerVerifiesAgainstItsOwnSandbox) {
    TempDir dir;
    server::Server backend;
    ASSERT_TRUE(backend.Start(BackendOptions(dir, true))) << backend.Error();
    auto sandbox = [&](const std::string& path, const Fields& fields) {
        return nlohmann::json::parse(backend.GetSandbox()->HandleHttp("POST", "/sandbox/" + path, FormEncode(fields)).body);
    };
    auto call = [&](const std::string& path, const Fields& fields) {
        return nlohmann::json::parse(backend.GetApi()->Handle(server::Request{path, fields}).body);
    };
    const std::string a = sandbox("accounts/create", {{"name", "A"}})["id"];
    const std::string b = sandbox("accounts/create", {{"name", "B"}})["id"];
    const std::string tokenA = sandbox("oauth/authorize", {{"account_id", a}})["access_token"];
    const std::string device =
        call("player/login_with_custom_id.php", {{"GameId", "parvel_trip"}, {"CustomId", "d"}})["Token"];
    auto social = [&](const std::string& profile) {
        return call("player/login_with_facebook.php",
                    {{"GameId", "parvel_trip"}, {"Token", device}, {"ProfileId", profile}, {"AccessToken", tokenA}});
    };
    const auto refused = social(b);
    EXPECT_EQ(refused.value("ErrorType", ""), "wrong") << refused.dump();
    EXPECT_EQ(refused.value("ErrorParameter", ""), "AccessToken") << refused.dump();
    EXPECT_EQ(social(a).value("isError", true), false);
}

// A server started without the sandbox serves none of it and, having no verifier of its
// own, refuses social logins rather than trusting a profile id.
TEST(SocialLoginServerTest, WithoutTheSandboxNothingIsServedAndSocialLoginsFailClosed) {
    TempDir dir;
    server::Server backend;
    ASSERT_TRUE(backend.Start(BackendOptions(dir, false))) << backend.Error();
    EXPECT_EQ(backend.GetSandbox(), nullptr);
    for (const char* path : {"/sandbox/oauth/authorize", "/sandbox/accounts/list", "/sandbox/accounts/create"}) {
        const auto reply = backend.GetApi()->HandleHttp("POST", path, "account_id=1&name=x");
        EXPECT_EQ(reply.status, 404) << path << " " << reply.body;
    }
    auto call = [&](const std::string& path, const Fields& fields) {
        return nlohmann::json::parse(backend.GetApi()->Handle(server::Request{path, fields}).body);
    };
    const std::string device =
        call("player/login_with_custom_id.php", {{"GameId", "parvel_trip"}, {"CustomId", "d"}})["Token"];
    const auto refused = call("player/login_with_facebook.php",
                              {{"GameId", "parvel_trip"}, {"Token", device}, {"ProfileId", "1"}, {"AccessToken", "t"}});
    EXPECT_EQ(refused.value("ErrorType", ""), "server_error") << refused.dump();
}

}  // namespace
}  // namespace servertest
