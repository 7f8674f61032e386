/*
 * Sends question reports through the API handler as logged-in players, then reads them back from
 * the report store itself and from the operator's bank command. The fixture takes the store out of
 * the API's own configuration, so what a test lists is what the endpoint wrote. One test follows
 * accepted reports through replacement and ordering; the other sends bad ones and ends by checking
 * that the store is empty.
 */
#include <sstream>

#include "ServerTestSupport.h"
#include "server/cli/CheckBankCommand.h"

namespace servertest {
namespace {

class QuestionReportTest : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        // Must come after the base SetUp, which has api_ ready; sharing the pointer lets tests
        // read the store without an endpoint.
        reports_ = api_->Context().config.questionReports;
    }
    nlohmann::json Report(const std::string& token, const std::string& id, const std::string& reason) {
        return Call("question/report.php",
                    {{"GameId", "parvel_trip"}, {"Token", token}, {"QuestionId", id}, {"Reason", reason}});
    }
    std::shared_ptr<server::QuestionReportStore> reports_;
};

TEST_F(QuestionReportTest, ReportsAreKeptOncePerPlayerAndQuestionAndListedForTheOperator) {
    const auto first = TokenOf("device-1"), second = TokenOf("device-2");
    ExpectOk(Report(first, "5", "wrong_answer"));
    ExpectOk(Report(second, "5", "unclear"));
    ExpectOk(Report(first, "201", "other"));
    now_ += 60;
    ExpectOk(Report(first, "5", "unclear"));  // the same player again: the reason is replaced

    auto listed = reports_->ListReports();
    ASSERT_TRUE(listed) << listed.Error();
    ASSERT_EQ(listed->size(), 3u);
    EXPECT_EQ((*listed)[0].questionId, 5);  // most reported first
    EXPECT_EQ((*listed)[1].questionId, 5);
    EXPECT_EQ((*listed)[2].questionId, 201);
    EXPECT_EQ((*listed)[0].reason, "unclear");
    EXPECT_EQ((*listed)[1].reason, "unclear");
    // Four calls leave three rows, because the repeat replaced the first player's row. That row
    // carries the new time and now follows device-2's older one within question 5.
    EXPECT_EQ((*listed)[1].reportedAt, now_);

    // The operator's bank command lists them under each question's text.
    std::ostringstream out, err;
    server::RunCheckBank(FixtureBank(), location_, out, err);
    const std::string text = out.str();
    EXPECT_NE(text.find("3 question report(s)"), std::string::npos) << text;
    EXPECT_NE(text.find("question 5: " + bank_.Find(5)->text), std::string::npos) << text;
    EXPECT_LT(text.find("question 5:"), text.find("question 201:")) << text;
}

TEST_F(QuestionReportTest, RefusesBadReportsAndKeepsNothingOfThem) {
    const auto token = TokenOf("device-1");
    struct Case {
        const char* id;
        const char* reason;
        const char* type;
        const char* parameter;
    } refused[] = {
        {"", "unclear", "missing", "QuestionId"},     {"999", "unclear", "wrong", "QuestionId"},
        {"5x", "unclear", "wrong", "QuestionId"},     {"5", "", "missing", "Reason"},
        {"5", "'); DROP TABLE x;--", "wrong", "Reason"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.id) + " " + c.reason);
        ExpectError(Report(token, c.id, c.reason), c.type, c.parameter);
    }
    // Id and reason are valid here, so the refusal can come from the token alone.
    ExpectError(Report("not-a-token", "5", "unclear"), "wrong", "Token");
    auto listed = reports_->ListReports();
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->empty());
}

}  // namespace
}  // namespace servertest
