// The transport and the completion steps against a canned-reply server: what the
// reference backend never answers, how each operation frames its form, and the retry.
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "EngineLoop.h"
#include "FixtureServer.h"
#include "platform/DeviceId.h"
#include "platform/Log.h"

namespace Tovaro::BaaS::testing {
namespace {

// Drives API calls through a canned-reply server and checks what goes out, how the reply is
// classed and what stays in the session. A reply is first turned into a record or a failure, then
// dropped if its request was tied to a scene that has been left, and otherwise handed to the
// callback. A delivered failure is kept in Session()->LastErrorMethod, from which Retry sends it
// again. Tests queue replies on the fixture, send, pump the engine until something visible
// happens, then settle so that late effects can show up.
class Transport : public EngineLoop {
protected:
    // gtest builds a new fixture object for each test, so Requests() starts empty and its indices
    // count this test's requests alone.
    FixtureServer fixture;

    void SetUp() override {
        EngineLoop::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // base URL that was refused.
        ASSERT_TRUE(API::SetBaseURL(fixture.BaseUrl()));
    }

    std::vector<std::string> warnings;
    // Warnings go to `warnings` until the sink is removed.
    std::size_t CollectWarnings() {
        // The sink captures this, so the caller has to remove it by the returned id before the
        // test object is destroyed.
        return platform::Log::AddSink([this](platform::LogLevel level, std::string_view line) {
            if (level == platform::LogLevel::Warning) warnings.emplace_back(line);
        });
    }

    // The result is empty when no reply came, which is why tests assert it before reading a field.
    std::optional<GetAccountInfoResult> AccountInfo() {
        return Call<GetAccountInfoResult>([](auto cb) { API::GetAccountInfo({}, cb); });
    }
};

TEST_F(Transport, Status500WithAValidBodyIsASuccess) {
    // The body decides the outcome, not the HTTP status: a readable record that reports no error
    // counts as a success even under 500.
    fixture.Reply(500, R"({"isError":false,"DisplayName":"سارة"})");
    auto r = AccountInfo();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->isError);
    EXPECT_EQ(r->DisplayName, "سارة");
    EXPECT_FALSE(API::Session()->LastErrorMethod) << "a success must not fill the retry slot";
}

TEST_F(Transport, BodiesThatAreNoRecordAreServiceNotAvailable) {
    // Both bodies arrive with status 200, but neither can be read as a record, so the client makes
    // up the failure itself.
    for (const char* body : {"", "<html>Bad gateway</html>"}) {
        fixture.Reply(200, body);
        auto r = AccountInfo();
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->isError) << body;
        EXPECT_EQ(r->Error, Error::ServiceNotAvailable) << body;
        EXPECT_TRUE(API::Session()->LastErrorMethod);
    }
}

TEST_F(Transport, RefusedConnectionIsInternetConnection) {
    // Replaces the fixture's address from SetUp with a local port where nothing listens, so the
    // connection itself fails and there is no reply to read.
    ASSERT_TRUE(API::SetBaseURL("http://127.0.0.1:" + std::to_string(FixtureServer::ClosedPort()) + "/api/"));
    std::vector<std::string> errors;
    auto sink = platform::Log::AddSink([&](platform::LogLevel level, std::string_view line) {
        if (level == platform::LogLevel::Error) errors.emplace_back(line);
    });
    auto r = AccountInfo();
    // Removed before the first ASSERT: a failed one returns at once, and the sink would then keep
    // a reference to the dead local vector.
    platform::Log::RemoveSink(sink);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isError);
    EXPECT_EQ(r->Error, Error::InternetConnection);
    EXPECT_FALSE(r->ErrorDescription.empty());
    // One failure gives one error line. It opens with "0: " and has the full URL of the operation
    // at the start of a new line.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("0: ")) << errors[0];
    EXPECT_NE(errors[0].find("\n" + API::BaseURL + "player/get_info.php"), std::string::npos) << errors[0];
}

TEST_F(Transport, SceneBasedReplyAfterASceneChangeIsDropped) {
    fixture.Reply(200, R"({"isError":true,"ErrorType":"missing","ErrorParameter":"Token"})");
    auto sink = CollectWarnings();

    GetAccountInfoRequest sceneBased;
    sceneBased.SceneBased = true;
    GetAccountInfoRequest plain;
    int sceneBasedCalls = 0;
    std::optional<GetAccountInfoResult> plainReply;
    // Sent first and expected to vanish, while the plain request beside it shows that replies do
    // arrive after the scene change.
    API::GetAccountInfo(sceneBased, [&](const GetAccountInfoResult&) { ++sceneBasedCalls; });
    API::GetAccountInfo(plain, [&](const GetAccountInfoResult& r) { plainReply = r; });
    // Comes before any pumping, so both replies are handled when "map" is already the current
    // scene.
    GoTo("map");
    // Waits on the plain reply, since a dropped one gives the caller no sign. Settle then leaves
    // time for a wrongly delivered reply to raise the counter.
    ASSERT_TRUE(Pump([&] { return plainReply.has_value(); }));
    Settle();
    platform::Log::RemoveSink(sink);

    EXPECT_EQ(sceneBasedCalls, 0);
    // Both requests reached the server: leaving the scene discards the reply, it does not cancel
    // the request.
    EXPECT_EQ(fixture.Requests().size(), 2u);
    // Compared as a whole line, so the spaces before the line breaks and the double space after
    // "Scene" matter.
    const std::string expected =
        "Result GetAccountInfoResult is ignored, because Request is SceneBased and we have moved to other scene "
        "\nRequestScene = main \nCurrent Scene  = map";
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), expected), warnings.end());

    // The plain request failed and took the slot; the dropped one never touched it, so a
    // retry re-sends the plain one.
    ASSERT_TRUE(API::Session()->LastErrorMethod);
    API::Session()->LastErrorMethod = nullptr;

    // Still in the scene it was made in: delivered.
    GetAccountInfoRequest here;
    // Made in "map" with no scene change afterwards, so the same failing reply now gets through
    // and reads as MissingData.
    here.SceneBased = true;
    auto r = Call<GetAccountInfoResult>([&](auto cb) { API::GetAccountInfo(here, cb); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Error, Error::MissingData);
}

TEST_F(Transport, SceneBasedReplyIsDroppedWhenItsSceneWasLeftAndEnteredAgain) {
    fixture.Reply(200, R"({"isError":true,"ErrorType":"missing","ErrorParameter":"Token"})");
    auto sink = CollectWarnings();
    GetAccountInfoRequest sceneBased;
    sceneBased.SceneBased = true;
    int calls = 0;
    // Made in "main", which will also be the current scene when the reply is handled. Comparing
    // scene names would let it through; the request belongs to one particular load of the scene.
    API::GetAccountInfo(sceneBased, [&](const GetAccountInfoResult&) { ++calls; });
    GoTo("map");
    GoTo("main");  // a new load of the scene the request was made in
    ASSERT_TRUE(Pump([&] { return fixture.Requests().size() == 1u; }));
    Settle();
    platform::Log::RemoveSink(sink);
    EXPECT_EQ(calls, 0) << "the old reply does not reach the new instance";
    // The warning names "main" on both sides, which is what tells this case apart from a plain
    // move to another scene.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "Result GetAccountInfoResult is ignored, because Request is SceneBased and we have moved to "
                        "other scene \nRequestScene = main \nCurrent Scene  = main"),
              warnings.end());
}

TEST_F(Transport, DroppedSceneBasedFailureLeavesTheRetrySlotAlone) {
    // A failing reply on purpose: had it been delivered, it would have filled the retry slot.
    fixture.Reply(200, R"({"isError":true,"ErrorType":"wrong","ErrorParameter":"Token"})");
    GetAccountInfoRequest sceneBased;
    sceneBased.SceneBased = true;
    bool called = false;
    API::GetAccountInfo(sceneBased, [&](const GetAccountInfoResult&) { called = true; });
    GoTo("map");
    Settle();
    EXPECT_FALSE(called);
    EXPECT_FALSE(API::Session()->LastErrorMethod);
    // With the slot empty Retry sends nothing, so the request count stays at the one original.
    API::Retry();
    Settle();
    EXPECT_EQ(fixture.Requests().size(), 1u) << "a dropped request must not be re-sent";
}

TEST_F(Transport, RetryResendsOnlyTheLastFailureOnceWithItsOwnToken) {
    API::Retry();  // nothing failed yet: nothing to do
    Settle();
    EXPECT_TRUE(fixture.Requests().empty());

    fixture.Reply(200, R"({"isError":true,"ErrorType":"wrong","ErrorParameter":"Token"})");
    API::Session()->PlayerToken = "first";
    // Two failures in a row. The slot holds one entry, so the later account-info failure replaces
    // this one and is the one Retry sends.
    auto questions = Call<GetQuestionsResult>([](auto cb) { API::GetQuestions({}, cb); });
    auto info = AccountInfo();
    ASSERT_TRUE(questions && info);
    EXPECT_EQ(info->Error, Error::InvalidToken);

    // Changed between failure and retry, so that a form rebuilt from the session would differ from
    // the first one.
    API::Session()->PlayerToken = "second";
    API::Retry();
    // Checked before any pumping, because the retry fails as well and its reply fills the slot
    // again.
    EXPECT_FALSE(API::Session()->LastErrorMethod) << "Retry clears the slot";
    // Two first attempts and one retry make three. Settling afterwards gives a possible fourth
    // request time to appear before the count is checked.
    ASSERT_TRUE(Pump([&] { return fixture.Requests().size() == 3; }));
    Settle();
    auto sent = fixture.Requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].path, "/api/player/get_info.php");
    // Index 0 is the questions request, 1 the first account-info request and 2 its retry.
    EXPECT_EQ(sent[2].body, sent[1].body) << "the retry sends the first attempt's form, token and all";
    // It failed again, so the slot holds it again.
    EXPECT_TRUE(API::Session()->LastErrorMethod);
}

TEST_F(Transport, RetryDeliversToTheOriginalCallback) {
    fixture.Reply(200, R"({"isError":true,"ErrorType":"missing","ErrorParameter":"Token"})");
    // Queued behind the failure: the first request gets the error and the retry gets this success.
    fixture.Then(200, R"({"isError":false,"DisplayName":"نور"})");
    std::vector<GetAccountInfoResult> replies;
    // The same callback runs twice, once for the failure and once for the retry, so whatever it
    // captures must still be alive for the second run.
    API::GetAccountInfo({}, [&](const GetAccountInfoResult& r) { replies.push_back(r); });
    ASSERT_TRUE(Pump([&] { return replies.size() == 1; }));
    API::Retry();
    ASSERT_TRUE(Pump([&] { return replies.size() == 2; }));
    EXPECT_TRUE(replies[0].isError);
    EXPECT_FALSE(replies[1].isError);
    EXPECT_EQ(replies[1].DisplayName, "نور");
    // Retry emptied the slot, and the success that followed put nothing back.
    EXPECT_FALSE(API::Session()->LastErrorMethod);
}

TEST_F(Transport, RetryAfterWhileWaitsOnTheGameClock) {
    fixture.Reply(200, R"({"isError":true,"ErrorType":"missing","ErrorParameter":"Token"})");
    int replies = 0;
    API::GetAccountInfo({}, [&](const GetAccountInfoResult&) { ++replies; });
    ASSERT_TRUE(Pump([&] { return replies == 1; }));
    ASSERT_TRUE(API::Session()->LastErrorMethod);

    engine::TaskHost host(engine.Tasks());
    host.StartTask(API::RetryAfterWhile(1.0f));
    engine.Step(0);  // the task's first pass: its wait begins here
    // The steps add up to 0.5, then 0.9, which is short of the 1.0 wait. The last step of 0.2
    // brings it to 1.1 and sets off the retry.
    engine.Step(0.5);
    engine.Step(0.4);
    EXPECT_TRUE(API::Session()->LastErrorMethod) << "retried before the second was up";
    engine.Step(0.2);
    EXPECT_FALSE(API::Session()->LastErrorMethod);
    // The slot is emptied as soon as the retry starts; its reply needs further pumping to come in.
    ASSERT_TRUE(Pump([&] { return replies == 2; }));
    EXPECT_EQ(fixture.Requests().size(), 2u);
}

// Every operation's path and form, field by field in the listed order.
TEST_F(Transport, OperationsFrameTheirFieldsInOrder) {
    fixture.Reply(200, R"({"isError":false})");
    // A function the client asks when it sends, not a stored value. It supplies the token expected
    // in the "push token" case.
    API::Session()->CurrentPushToken = [] { return std::optional<std::string>("push-7"); };
    struct Case {
        const char* name;
        // Decides whether the session has a token before sending. A form may still leave Token out
        // when there is one, as the device login does.
        bool loggedIn;
        std::function<void()> send;
        std::string path;
        platform::FormFields form;
    };
    const std::string game = "parvel_trip";
    const std::vector<Case> cases = {
        {"device login", true,
         [] {
             LoginWithCustomIDRequest r;
             r.CustomId = "device-1";
             // Set to show that this login ignores it: the expected form has no FirebaseToken
             // field.
             r.FirebaseToken = "never sent";
             API::LoginWithCustomID(r, {});
         },
         "player/login_with_custom_id.php",
         {{"a", "b"}, {"GameId", game}, {"CustomId", "device-1"}, {"Group", "2"}, {"l", "en"}, {"os", "android"}}},
        {"social login", true,
         [] {
             // Fields are assigned here in a different order from the expected form, where
             // CustomId follows Fullname: the operation fixes the order, not the caller.
             LoginWithFacebookRequest r;
             r.CustomId = "device-1";
             r.ProfileId = "fb-9";
             r.Avatar = "https://pics/9.png";
             r.Fullname = "ليلى";
             r.AccessToken = "access-9";
             API::LoginWithFacebook(r, {});
         },
         "player/login_with_facebook.php",
         {{"a", "b"}, {"GameId", game}, {"Token", "tok"}, {"ProfileId", "fb-9"}, {"Avatar", "https://pics/9.png"},
          {"Fullname", "ليلى"}, {"CustomId", "device-1"}, {"AccessToken", "access-9"}}},
        {"social login without an access token", true,
         [] {
             // Avatar, Fullname and AccessToken are unset, and their fields disappear from the
             // form rather than being sent empty.
             LoginWithFacebookRequest r;
             r.CustomId = "device-1";
             r.ProfileId = "fb-9";
             API::LoginWithFacebook(r, {});
         },
         "player/login_with_facebook.php",
         {{"a", "b"}, {"GameId", game}, {"Token", "tok"}, {"ProfileId", "fb-9"}, {"CustomId", "device-1"}}},
        {"logout", true, [] { API::LogoutFromFacebook({}, {}); }, "player/logout_from_facebook.php",
         {{"a", "b"}, {"GameId", game}, {"Token", "tok"}}},
        {"push token", true,
         [] {
             LinkWithFirebaseTokenRequest r;
             // Overridden by the session's CurrentPushToken, so "push-7" goes out instead. This
             // form also has no GameId.
             r.FirebaseToken = "stale";
             API::LinkWithFirebaseToken(r, {});
         },
         "player/link_firebase_token.php", {{"a", "b"}, {"Token", "tok"}, {"FirebaseToken", "push-7"}}},
        {"settings", false,
         [] {
             GetGlobalSettingsRequest r;
             // Names are joined with a comma into one Types field. The case after this one sets
             // neither names nor version, and both fields drop out.
             r.Types = {"EASY_QUESTION_TIMING", "MIN_AI_STRENGTH"};
             r.GameVersion = "1.4";
             API::GetGlobalSettings(r, {});
         },
         "global/settings.php",
         {{"a", "b"}, {"GameId", game}, {"Types", "EASY_QUESTION_TIMING,MIN_AI_STRENGTH"}, {"GameVersion", "1.4"}}},
        {"settings without names", false, [] { API::GetGlobalSettings({}, {}); }, "global/settings.php",
         {{"a", "b"}, {"GameId", game}}},
        {"questions", true,
         [] {
             // Ids is not set here and is still sent as an empty field, unlike the optional fields
             // of the social login.
             GetQuestionsRequest r;
             r.Order = 3;
             r.Mode = "PersonalChallange";
             r.ChallengeType = "Normal";
             API::GetQuestions(r, {});
         },
         "question/get.php",
         {{"a", "b"}, {"GameId", game}, {"Token", "tok"}, {"Order", "3"}, {"Ids", ""}, {"Mode", "PersonalChallange"},
          {"ChallengeType", "Normal"}}},
        {"questions before login", false,
         [] {
             // Order is not set and goes out as "0". Without a login the Token field is missing,
             // not empty.
             GetQuestionsRequest r;
             r.Ids = "4,9";
             r.Mode = "OnlineChallange";
             r.ChallengeType = "Time";
             API::GetQuestions(r, {});
         },
         "question/get.php",
         {{"a", "b"}, {"GameId", game}, {"Order", "0"}, {"Ids", "4,9"}, {"Mode", "OnlineChallange"},
          {"ChallengeType", "Time"}}},
        {"account info", true, [] { API::GetAccountInfo({}, {}); }, "player/get_info.php",
         {{"a", "b"}, {"GameId", game}, {"Token", "tok"}}},
        {"display name", true,
         [] {
             UpdateDisplayNameRequest r;
             r.DisplayName = "أحمد";
             API::UpdateDisplayName(r, {});
         },
         "player/update_display_name.php", {{"a", "b"}, {"GameId", game}, {"Token", "tok"}, {"DisplayName", "أحمد"}}},
        {"deep info with empty e-mail", true,
         [] {
             UpdatePlayerDeepInfoRequest r;
             r.AppleUserId = "apple-3";
             // An empty e-mail is treated like an absent one and leaves no field in the form.
             r.Email = "";
             API::UpdatePlayerDeepInfo(r, {});
         },
         "player/deep_info.php", {{"a", "b"}, {"GameId", game}, {"Token", "tok"}, {"AppleUserId", "apple-3"}}},
    };
    std::size_t seen = 0;
    for (const auto& c : cases) {
        // Set afresh for each case, so no case depends on the token an earlier one left in the
        // session.
        if (c.loggedIn)
            API::Session()->PlayerToken = "tok";
        else
            API::Session()->PlayerToken.reset();
        c.send();
        ASSERT_TRUE(Pump([&] { return fixture.Requests().size() > seen; })) << c.name;
        Settle();
        // Relies on one request per case: an extra one would shift the index and make the
        // following cases compare the wrong form.
        const auto got = fixture.Requests().at(seen++);
        EXPECT_EQ(got.path, "/api/" + c.path) << c.name;
        // Comparing the whole encoded body checks order, escaping and the absence of unexpected
        // fields in one go.
        EXPECT_EQ(got.body, platform::HttpClient::EncodeForm(c.form)) << c.name;
    }
    // Takes the push-7 source out of the session again, so that it does not outlast this test.
    API::Session()->CurrentPushToken = nullptr;
}

TEST_F(Transport, DeviceLoginWithoutAnIdSendsTheDevicesOwn) {
    fixture.Reply(200, R"({"isError":false})");
    API::LoginWithCustomID({}, {});
    ASSERT_TRUE(Pump([&] { return !fixture.Requests().empty(); }));
    const auto body = fixture.Requests()[0].body;
    // The ampersands on both sides pin down the whole value, so a longer id that merely starts the
    // same does not match. The id is escaped as it is in the form.
    EXPECT_NE(body.find("&CustomId=" + platform::HttpClient::UrlEncode(platform::DeviceId::Get()) + "&"),
              std::string::npos)
        << body;
}

TEST_F(Transport, LoginStateChangesOnlyOnSuccess) {
    fixture.Reply(200, R"({"isError":true,"ErrorType":"missing","ErrorParameter":"CustomId"})");
    auto failed = Call<LoginResult>([](auto cb) { API::LoginWithCustomID({}, cb); });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->Error, Error::MissingData);
    EXPECT_FALSE(API::PlayerToken());
    EXPECT_FALSE(API::Session()->PlayerId);
    // A reply that says no error but logs no one in is a failure too (before, it counted
    // as a login with an empty token and no player id).
    for (const char* body : {"{}", R"({"isError":false,"Token":"t-0"})", R"({"PlayerID":"40"})"}) {
        // Puts the body into any failure message. The three bodies lack both values, the player
        // id, and the token in turn: a login needs the two together.
        SCOPED_TRACE(body);
        fixture.Reply(200, body);
        auto empty = Call<LoginResult>([](auto cb) { API::LoginWithCustomID({}, cb); });
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->isError);
        EXPECT_EQ(empty->Error, Error::ServiceNotAvailable);
        EXPECT_FALSE(API::PlayerToken());
        EXPECT_FALSE(API::Session()->PlayerId);
    }

    fixture.Reply(200, R"({"isError":false,"Token":"t-1","PlayerID":"41","BaseId":"41"})");
    std::optional<std::string> tokenSeenByCaller;
    auto ok = Call<LoginResult>([&](auto cb) {
        // Reads the session from inside the caller's callback, then passes the reply on to cb so
        // that Call can finish. cb is captured by value because the reply arrives after the outer
        // lambda has returned.
        API::LoginWithCustomID({}, [&, cb](const LoginResult& r) {
            tokenSeenByCaller = API::PlayerToken();
            cb(r);
        });
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(tokenSeenByCaller, "t-1") << "the token is set before the caller runs";
    EXPECT_EQ(API::Session()->PlayerId, "41");

    // A logout reply moves the id to the device account and keeps the token.
    fixture.Reply(200, R"({"isError":false,"PlayerID":"12"})");
    auto out = Call<LogoutResult>([](auto cb) { API::LogoutFromFacebook({}, cb); });
    ASSERT_TRUE(out);
    // The id moves from "41" to "12", while the token stays as the login set it because this reply
    // brings none.
    EXPECT_EQ(API::Session()->PlayerId, "12");
    EXPECT_EQ(API::PlayerToken(), "t-1");

    // A failed social login changes nothing.
    fixture.Reply(200, R"({"isError":true,"ErrorType":"wrong","ErrorParameter":"Token","Token":"x","PlayerID":"9"})");
    auto social = Call<LoginResult>([](auto cb) { API::LoginWithFacebook({}, cb); });
    ASSERT_TRUE(social);
    EXPECT_EQ(social->Error, Error::InvalidToken);
    EXPECT_EQ(API::PlayerToken(), "t-1");
    EXPECT_EQ(API::Session()->PlayerId, "12");
}

TEST_F(Transport, DisplayNameErrorsAreItsOwn) {
    struct Case {
        const char* body;
        Error expected;
    };
    // The error depends on type and parameter together: "duplicate" is known for DisplayName but
    // gives Unkonw for Email. "wrong" about Token is not special to this operation and still gives
    // InvalidToken.
    for (const Case c : {
             Case{R"({"isError":true,"ErrorType":"wrong","ErrorParameter":"DisplayName"})", Error::InvalidDisplayName},
             Case{R"({"isError":true,"ErrorType":"duplicate","ErrorParameter":"DisplayName"})",
                  Error::DisplayNameNotAvailable},
             Case{R"({"isError":true,"ErrorType":"duplicate","ErrorParameter":"Email"})", Error::Unkonw},
             Case{R"({"isError":true,"ErrorType":"wrong","ErrorParameter":"Token"})", Error::InvalidToken},
         }) {
        fixture.Reply(200, c.body);
        auto r = Call<UpdateDisplayNameResult>([](auto cb) { API::UpdateDisplayName({}, cb); });
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Error, c.expected) << c.body;
    }
}

}  // namespace
}  // namespace Tovaro::BaaS::testing
