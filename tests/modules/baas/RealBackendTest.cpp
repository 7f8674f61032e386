// The backend client against the reference backend, started in this process on a
// loopback port: login, tokens, settings, questions and display names end to end.
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "EngineLoop.h"
#include "server/store/SqliteQuestionReportStore.h"
#include "support/LoopbackBackend.h"

namespace Tovaro::BaaS::testing {
namespace {

class RealBackend : public EngineLoop {
protected:
    // One backend serves the whole suite, so accounts, names and reports made by one test are
    // still there in the next. Give each new test its own device ids and names.
    static inline testsupport::LoopbackBackend backend;

    static void SetUpTestSuite() { backend.Start("qilaa-baas-server"); }
    static void TearDownTestSuite() { backend.Stop(); }

    void SetUp() override {
        EngineLoop::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test talks to a backend
        // that did not start.
        ASSERT_TRUE(backend);
        ASSERT_TRUE(backend.PointClient());
    }

    // Turns the callback call into a return value. An empty optional means that no reply came,
    // which is different from a reply with isError set, so tests check the optional first.
    std::optional<LoginResult> Login(const std::string& device) {
        LoginWithCustomIDRequest r;
        r.CustomId = device;
        return Call<LoginResult>([&](auto cb) { API::LoginWithCustomID(r, cb); });
    }
    // Without ids the backend picks a batch; with a comma-separated list it returns those
    // questions.
    std::optional<GetQuestionsResult> Questions(const std::string& ids = {}) {
        GetQuestionsRequest r;
        r.Ids = ids;
        r.Mode = "PersonalChallange";
        r.ChallengeType = "Normal";
        return Call<GetQuestionsResult>([&](auto cb) { API::GetQuestions(r, cb); });
    }
};

TEST_F(RealBackend, WithoutLoginRequestsAreRefusedForTheMissingToken) {
    auto r = Questions();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isError);
    EXPECT_EQ(r->Error, Error::MissingData);
    // The parameter name proves that the token was what the backend missed, and not one of the
    // question fields.
    EXPECT_EQ(r->ErrorParameter, "Token");
}

TEST_F(RealBackend, DeviceLoginSetsTheTokenThatLaterRequestsCarry) {
    auto login = Login("baas-device-login");
    ASSERT_TRUE(login);
    ASSERT_FALSE(login->isError) << login->ErrorDescription;
    EXPECT_FALSE(login->Token.empty());
    // The test never stores the token itself: the login call must have put it into the session,
    // and the empty account request below succeeds only because it is taken from there.
    EXPECT_EQ(API::PlayerToken(), login->Token);
    EXPECT_EQ(API::Session()->PlayerId, login->PlayerID);
    EXPECT_EQ(login->BaseId, login->PlayerID) << "a device account is its own base";

    auto info = Call<GetAccountInfoResult>([](auto cb) { API::GetAccountInfo({}, cb); });
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->isError) << info->ErrorDescription;
    EXPECT_EQ(info->DisplayName, login->DisplayName);

    // The same device again is the same account.
    auto again = Login("baas-device-login");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->PlayerID, login->PlayerID);
    // NewlyCreated tells a found account from a fresh one, so a backend that made a second account
    // would fail here as well as on the id.
    EXPECT_FALSE(again->NewlyCreated);
}

TEST_F(RealBackend, AnUnknownTokenIsInvalidToken) {
    // A token that is present but unknown must give a different error from the absent one in the
    // test above.
    API::Session()->PlayerToken = "not-a-token-the-backend-ever-gave";
    auto r = Questions();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isError);
    EXPECT_EQ(r->Error, Error::InvalidToken);
    EXPECT_TRUE(API::Session()->LastErrorMethod);
}

TEST_F(RealBackend, QuestionsArriveWithFourOptionsAndByIdInOrder) {
    ASSERT_TRUE(Login("baas-questions"));
    auto batch = Questions();
    ASSERT_TRUE(batch);
    ASSERT_FALSE(batch->isError) << batch->ErrorDescription;
    ASSERT_GE(batch->Questions.size(), 2u);
    for (const auto& q : batch->Questions) {
        EXPECT_EQ(q.Options.size(), 4u) << q.Id;
        EXPECT_GE(q.Correct, 0) << q.Id;
        // Correct is a zero-based index into the four options, so 3 is the largest valid value.
        EXPECT_LT(q.Correct, 4) << q.Id;
        EXPECT_FALSE(q.Question.empty()) << q.Id;
    }

    // Both phones of an online match ask by id and must get the same questions in order.
    const auto& first = batch->Questions[0];
    const auto& second = batch->Questions[1];
    // The ids are asked for in the reverse of their batch order, so a reply that falls back to the
    // batch order fails the checks below.
    auto byId = Questions(std::to_string(second.Id) + "," + std::to_string(first.Id));
    ASSERT_TRUE(byId);
    ASSERT_FALSE(byId->isError) << byId->ErrorDescription;
    ASSERT_EQ(byId->Questions.size(), 2u);
    EXPECT_EQ(byId->Questions[0].Id, second.Id);
    EXPECT_EQ(byId->Questions[0].Question, second.Question);
    EXPECT_EQ(byId->Questions[1].Id, first.Id);
    EXPECT_EQ(byId->Questions[1].Options, first.Options);
}

TEST_F(RealBackend, AReportedQuestionReachesTheOperatorsList) {
    ASSERT_TRUE(Login("baas-report"));
    auto batch = Questions();
    ASSERT_TRUE(batch && !batch->Questions.empty());
    ReportQuestionRequest report;
    report.QuestionId = batch->Questions[0].Id;
    auto sent = Call<result>([&](auto cb) { API::ReportQuestion(report, cb); });
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->isError) << sent->ErrorDescription;

    // Opens the running backend's database file directly: the row shows that the report was
    // stored, and not merely acknowledged.
    auto store = server::SqliteQuestionReportStore::Open(backend.DataDir() / "qilaa.db");
    ASSERT_TRUE(store) << store.Error();
    auto listed = (*store)->ListReports();
    ASSERT_TRUE(listed);
    // Exactly one report holds only while no other test of this suite reports a question, as they
    // share the data directory.
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].questionId, report.QuestionId);
    // The request sets no reason, so this is the value stored when the caller leaves it out.
    EXPECT_EQ((*listed)[0].reason, "wrong_answer");

    // No question has the id -1, so the backend must refuse the report and name the field at
    // fault.
    report.QuestionId = -1;
    auto refused = Call<result>([&](auto cb) { API::ReportQuestion(report, cb); });
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->isError);
    EXPECT_EQ(refused->ErrorParameter, "QuestionId");
}

// There is no login in this test, so the request must succeed without an account.
TEST_F(RealBackend, GlobalSettingsNeedNoTokenAndFillTheMap) {
    GetGlobalSettingsRequest r;
    r.Types = {"EASY_QUESTION_TIMING", "MIN_AI_STRENGTH", "ONLINE_QUESTIONS_COUNT"};
    r.GameVersion = "1.0";
    auto settings = Call<GetGlobalSettingsResult>([&](auto cb) { API::GetGlobalSettings(r, cb); });
    ASSERT_TRUE(settings);
    ASSERT_FALSE(settings->isError) << settings->ErrorDescription;
    for (const auto& name : r.Types) {
        auto it = settings->Values.find(name);
        // Fatal, because the next line reads through the iterator.
        ASSERT_NE(it, settings->Values.end()) << name;
        EXPECT_FALSE(it->second.empty()) << name;
    }
}

TEST_F(RealBackend, DisplayNameTakenOrInvalidHasItsOwnError) {
    ASSERT_TRUE(Login("baas-name-owner"));
    UpdateDisplayNameRequest mine;
    mine.DisplayName = "فارس الأسئلة";
    auto set = Call<UpdateDisplayNameResult>([&](auto cb) { API::UpdateDisplayName(mine, cb); });
    ASSERT_TRUE(set);
    ASSERT_FALSE(set->isError) << set->ErrorDescription;
    EXPECT_EQ(set->DisplayName, "فارس الأسئلة");

    ASSERT_TRUE(Login("baas-name-other"));
    // The second login has switched the session to another account, so sending the same request
    // again now asks for a name that somebody else owns.
    auto taken = Call<UpdateDisplayNameResult>([&](auto cb) { API::UpdateDisplayName(mine, cb); });
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Error, Error::DisplayNameNotAvailable);

    // A single character is refused for its form, which must not be reported as a name already
    // taken.
    UpdateDisplayNameRequest tooShort;
    tooShort.DisplayName = "x";
    auto invalid = Call<UpdateDisplayNameResult>([&](auto cb) { API::UpdateDisplayName(tooShort, cb); });
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid->Error, Error::InvalidDisplayName);
}

}  // namespace
}  // namespace Tovaro::BaaS::testing
