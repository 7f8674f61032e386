// The sandbox push service: tokens per device, messages recorded and handed to their
// device only, and the backend announcing friends' challenges and alerts through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "SocialEndpointsFixture.h"
#include "server/sandbox/PushSandbox.h"
#include "server/Server.h"
#include "server/cli/CommandLine.h"

namespace servertest {
namespace {

// Puts a push sandbox with its own database file into the backend's configuration. What the
// endpoints announce can then be read back through the sandbox's own HTTP handler, as a device
// would read it.
class PushSandboxTest : public SocialEndpointsFixture {
protected:
    // The base SetUp goes first, because the last line here needs the api_ it prepares.
    void SetUp() override {
        SocialEndpointsFixture::SetUp();
        auto opened = server::sandbox::PushSandbox::Open(dir_.Path() / "push.db");
        ASSERT_TRUE(opened) << opened.Error();
        push_ = std::move(*opened);
        // The sandbox runs on the fixture's clock, so backend and push service agree on the time.
        // The lambda holds this and must not be called once the fixture is gone.
        push_->now = [this] { return now_; };
        api_->Context().config.push = push_;
    }
    // The configuration lets go of the sandbox before the base fixture takes the backend down.
    // push_ still holds it until the fixture object is destroyed.
    void TearDown() override {
        api_->Context().config.push.reset();
        SocialEndpointsFixture::TearDown();
    }

    // Checks the status itself, so a caller expecting a refusal passes its code. A body that is
    // not JSON gives a discarded value instead of an exception.
    nlohmann::json Push(const std::string& path, const Fields& fields, int status = 200) {
        const auto reply = push_->HandleHttp("POST", "/sandbox/push/" + path, FormEncode(fields));
        EXPECT_EQ(reply.status, status) << path << ": " << reply.body;
        return nlohmann::json::parse(reply.body, nullptr, false);
    }
    // The token field is sent only when the device offers one. A reply without a token gives an
    // empty string.
    std::string Register(const std::string& device, const std::string& held = "") {
        Fields fields{{"device", device}};
        if (!held.empty()) fields.emplace_back("token", held);
        return Push("register", fields).value("token", "");
    }
    // Only messages with an id above `after` are returned, so 0 asks for the whole list.
    nlohmann::json Messages(const std::string& token, long long after = 0) {
        return Push("messages", {{"token", token}, {"after", std::to_string(after)}})["messages"];
    }
    // A device player whose device registered with the push service and linked the token.
    std::pair<TestPlayer, std::string> Reachable(const std::string& name) {
        TestPlayer p = Device(name);
        // The device name is built from the player's name, so two players never share a phone
        // unless they share a name.
        const std::string token = Register("phone-of-" + name);
        ExpectOk(As(p, "player/link_firebase_token.php", {{"FirebaseToken", token}}));
        return {p, token};
    }
    // Takes both sides: a asks and b accepts, each with its own token.
    void MakeFriends(const TestPlayer& a, const TestPlayer& b) {
        ExpectOk(As(a, "player/friend/add.php", {{"PlayerId", b.id}}));
        ExpectOk(As(b, "player/friend/response.php", {{"PlayerId", a.id}, {"Type", "accept"}}));
    }

    // Shared with the backend's configuration, so the tests read the same sandbox the endpoints
    // write to.
    std::shared_ptr<server::sandbox::PushSandbox> push_;
};

TEST_F(PushSandboxTest, ADeviceKeepsItsTokenWhileItOffersItAndOnlyItsCurrentTokenIsServed) {
    const std::string first = Register("device-a");
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(Register("device-a", first), first);
    // The default of true makes a reply without the field fail too.
    EXPECT_EQ(Push("register", {{"device", "device-a"}, {"token", first}}).value("renewed", true), false);
    // Offering another device's token, or none, gets a new one; the old one stops working.
    const std::string other = Register("device-b");
    // device-a offers the token of device-b. It gets neither that one nor its old one back, so
    // nobody can take over a device's messages by naming its token.
    const std::string second = Register("device-a", other);
    EXPECT_NE(second, first);
    EXPECT_NE(second, other);
    EXPECT_TRUE(Messages(second).empty());
    // The replaced token is answered as unregistered, not with an empty list, so a device can tell
    // that it has to register again.
    const auto gone = Push("messages", {{"token", first}}, 404);
    EXPECT_EQ(gone["error"].value("code", ""), "unregistered");
    Push("register", {{"device", ""}}, 400);
    Push("messages", {{"token", second}, {"after", "x"}}, 400);
    // A known path with the wrong method gives 405, an unknown path 404.
    EXPECT_EQ(push_->HandleHttp("GET", "/sandbox/push/register", "").status, 405);
    EXPECT_EQ(push_->HandleHttp("POST", "/sandbox/push/other", "").status, 404);
}

TEST_F(PushSandboxTest, AFriendsChallengeReachesTheChallengedDeviceOnceAndNoOtherDevice) {
    auto [me, myToken] = Reachable("ليان");
    auto [friendPlayer, friendToken] = Reachable("نور");
    MakeFriends(me, friendPlayer);
    ExpectOk(As(me, "player/challenge/add.php", {{"PlayerId", friendPlayer.id}, {"IsDouble", "1"}}));

    const auto received = Messages(friendToken);
    ASSERT_EQ(received.size(), 1u) << received.dump();
    const auto& m = received[0];
    EXPECT_EQ(m["from"], "parvel_trip");
    EXPECT_EQ(m["type"], "challenge");
    EXPECT_EQ(m["data"]["type"], "challenge");
    EXPECT_EQ(m["data"]["PlayerId"], me.id);
    EXPECT_EQ(m["data"]["DisplayName"], "ليان");
    // The values in data are strings, so the flag is compared with "1" and not with a number.
    EXPECT_EQ(m["data"]["IsDouble"], "1");
    EXPECT_NE(m["notification"]["body"].get<std::string>().find("ليان"), std::string::npos);
    EXPECT_TRUE(Messages(myToken).empty());
    // Asking for messages after the last id gives nothing, which is how a device avoids seeing one
    // twice.
    EXPECT_TRUE(Messages(friendToken, m["id"].get<long long>()).empty());

    // An alert is a second message; a player without a token is refused as before.
    ExpectOk(As(me, "player/friend/notify.php", {{"PlayerId", friendPlayer.id}}));
    // Reading removes nothing: asking from 0 again returns the challenge first and then the alert.
    const auto both = Messages(friendToken);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1]["type"], "alert");
    const TestPlayer silent = Device("سلمى");
    MakeFriends(me, silent);
    ExpectError(As(me, "player/friend/notify.php", {{"PlayerId", silent.id}}), "not_valid", "PlayerId");
    ExpectOk(As(me, "player/challenge/add.php", {{"PlayerId", silent.id}}));  // a challenge needs no token
}

// The token was linked to the device account only. The social account has a different id and never
// links one itself, yet messages to it must reach the phone.
TEST_F(PushSandboxTest, APlayerWhoLinkedTheTokenBeforeTheSocialLoginIsReachedAsTheSocialAccount) {
    auto [me, myToken] = Reachable("دانة");
    const TestPlayer device = Device("جهاز ريم");
    const std::string token = Register("phone-of-reem");
    ExpectOk(As(device, "player/link_firebase_token.php", {{"FirebaseToken", token}}));
    const SocialAccount account = NewSocialAccount("ريم");
    const auto login = SocialLogin(device.token, account, "ريم");
    // Built by hand from the login reply, in the order token, player id, profile id, so that As
    // and MakeFriends can act for the social account.
    const TestPlayer social{login.value("Token", ""), login.value("PlayerID", ""), account.profileId};
    ASSERT_NE(social.id, device.id);
    MakeFriends(me, social);
    ExpectOk(As(me, "player/friend/notify.php", {{"PlayerId", social.id}}));
    ExpectOk(As(me, "player/challenge/add.php", {{"PlayerId", social.id}}));
    // The alert and the challenge both arrive on the phone's one token.
    EXPECT_EQ(Messages(token).size(), 2u);
}

TEST_F(PushSandboxTest, TheOperatorListsWhatWasSentWithoutTheTokens) {
    auto [me, myToken] = Reachable("هند");
    auto [friendPlayer, friendToken] = Reachable("عبير");
    MakeFriends(me, friendPlayer);
    ExpectOk(As(me, "player/challenge/add.php", {{"PlayerId", friendPlayer.id}}));
    std::ostringstream out, err;
    // The command gets the folder that holds the fixture's push.db, so it lists the challenge sent
    // above.
    const std::vector<std::string> args{"sandbox", "push", "list", "--data", dir_.Path().string()};
    EXPECT_EQ(server::RunCommandLine(args, out, err, [](server::Server&) {}), 0) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("challenge"), std::string::npos) << text;
    EXPECT_NE(text.find("هند"), std::string::npos) << text;
    EXPECT_EQ(text.find(friendToken), std::string::npos) << "a token was printed";
    // One message makes one line of output, so a single line break means there is no heading and
    // no second entry.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    // An action other than list, here send, must end with a nonzero exit code.
    EXPECT_NE(server::RunCommandLine({"sandbox", "push", "send", "--data", dir_.Path().string()}, out, err,
                                     [](server::Server&) {}),
              0);
}

}  // namespace
}  // namespace servertest
