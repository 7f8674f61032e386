// Reading reply bodies into result records: shapes, failures and the error mapping.
#include <gtest/gtest.h>

#include "modules/baas/GlobalSettingsRecords.h"
#include "modules/baas/LoginRecords.h"
#include "modules/baas/QuestionRecords.h"
#include "modules/baas/ReplyReader.h"

namespace Tovaro::BaaS {
namespace {

// Stands in for the transport. An empty error text means that the transfer itself worked, whatever
// the status says.
platform::HttpResponse Reply(long status, std::string body, std::string error = {}) {
    platform::HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    r.error = std::move(error);
    return r;
}

// Nothing is requested from this address: ReadReply is handed a finished response and takes the
// address only as an argument.
constexpr std::string_view kUrl = "http://127.0.0.1:1/api/x.php";

// A reply body with the failure flag and the error expected once the common rules have run.
struct MappingCase {
    const char* body;
    bool isError;
    Error expected;
};

// GoogleTest finds this through the type's namespace and names a case by its body instead of
// dumping its raw bytes.
void PrintTo(const MappingCase& c, std::ostream* out) { *out << c.body; }

class ErrorMapping : public ::testing::TestWithParam<MappingCase> {};

// Reads into the plain result record, so only the rules common to all replies are at work, without
// those of a single operation.
TEST_P(ErrorMapping, ReplyBecomesTheExpectedError) {
    const auto& c = GetParam();
    auto r = ReadReply<result>(Reply(200, c.body), kUrl);
    EXPECT_EQ(r.isError, c.isError) << c.body;
    EXPECT_EQ(r.Error, c.expected) << c.body;
}

// The parameter decides what "wrong" means: Token gives InvalidToken, while Ver or no parameter
// gives WrongDataPassed. With an ErrorType the common rules don't know, such as "teapot", a number
// sent in the reply stands, so 13 comes out as AccountNotFound; without a number the result is
// Unkonw.
INSTANTIATE_TEST_SUITE_P(
    Common, ErrorMapping,
    ::testing::Values(
        MappingCase{R"({"isError":true,"ErrorType":"missing","ErrorParameter":"Token"})", true, Error::MissingData},
        MappingCase{R"({"isError":true,"ErrorType":"wrong","ErrorParameter":"Token"})", true, Error::InvalidToken},
        MappingCase{R"({"isError":true,"ErrorType":"wrong","ErrorParameter":"Ver"})", true, Error::WrongDataPassed},
        MappingCase{R"({"isError":true,"ErrorType":"wrong"})", true, Error::WrongDataPassed},
        // Rules replace a number the reply sends itself.
        MappingCase{R"({"isError":true,"Error":7,"ErrorType":"missing"})", true, Error::MissingData},
        MappingCase{R"({"isError":true,"ErrorType":"teapot"})", true, Error::Unkonw},
        MappingCase{R"({"isError":true,"ErrorType":"teapot","Error":13})", true, Error::AccountNotFound},
        MappingCase{R"({"isError":true,"ErrorType":"already_friends"})", true, Error::Unkonw},
        // Codes only count on a failed reply.
        MappingCase{R"({"isError":false,"ErrorType":"wrong","ErrorParameter":"Token"})", false, Error::Unkonw},
        MappingCase{R"({})", false, Error::Unkonw}));

// Status 0 means that no HTTP answer came at all, so the player is offline as far as the client
// can tell. The transport's own text is kept as the description.
TEST(ReplyReader, FailedTransportWithoutStatusIsNoConnection) {
    auto r = ReadReply<LoginResult>(Reply(0, "", "Couldn't connect to server"), kUrl);
    EXPECT_TRUE(r.isError);
    EXPECT_EQ(r.Error, Error::InternetConnection);
    EXPECT_EQ(r.ErrorDescription, "Couldn't connect to server");
}

// The body claims success, yet it must not be believed: with this status the transport error
// decides.
TEST(ReplyReader, FailedTransportWithStatusIsServiceNotAvailable) {
    auto r = ReadReply<LoginResult>(Reply(502, R"({"isError":false})", "proxy failure"), kUrl);
    EXPECT_TRUE(r.isError);
    EXPECT_EQ(r.Error, Error::ServiceNotAvailable);
    EXPECT_EQ(r.ErrorDescription, "proxy failure");
}

TEST(ReplyReader, StatusAloneDecidesNothing) {
    // A 500 with a valid body is a success; a 400 with a transport error still reads the body.
    auto ok = ReadReply<LoginResult>(Reply(500, R"({"isError":false,"Token":"t1"})"), kUrl);
    EXPECT_FALSE(ok.isError);
    EXPECT_EQ(ok.Token, "t1");
    // The counterpart of the 502 above, where the transport error won over the body. MissingData
    // can come only from the body's ErrorType, so it shows that the body was read.
    auto bad = ReadReply<result>(Reply(400, R"({"isError":true,"ErrorType":"missing"})", "HTTP 400"), kUrl);
    EXPECT_EQ(bad.Error, Error::MissingData);
}

// Covers bodies that are blank, valid JSON but no object, broken JSON, and objects with a field of
// the wrong type. All end in the same error, and the description tells them apart by quoting the
// body, the parse failure or the field's path.
TEST(ReplyReader, BodiesThatAreNoRecordGiveServiceNotAvailable) {
    struct Case {
        const char* body;
        const char* descriptionPart;
    };
    // 2147483648 is one more than the largest 32-bit integer, so it must be refused rather than
    // wrap to a negative rank.
    for (const Case c : {Case{"", ""}, Case{"  \n", "  \n"}, Case{"null", "null"}, Case{"[1,2]", "[1,2]"},
                         Case{"<html>oops</html>", "parse"}, Case{R"({"isError":true)", "parse"},
                         Case{R"({"Token":5})", "\"Token\" should be a string"},
                         Case{R"({"isError":"yes"})", "\"isError\" should be a boolean"},
                         Case{R"({"Rank":2147483648})", "\"Rank\" should be a 32-bit integer"},
                         Case{R"({"Rank":1.5})", "\"Rank\""}, Case{R"({"Notes":"a"})", "\"Notes\" should be an array"},
                         Case{R"({"Notes":["a",3]})", "\"Notes[1]\" should be a string"}}) {
        auto r = ReadReply<LoginResult>(Reply(200, c.body), kUrl);
        EXPECT_TRUE(r.isError) << c.body;
        EXPECT_EQ(r.Error, Error::ServiceNotAvailable) << c.body;
        EXPECT_NE(r.ErrorDescription.find(c.descriptionPart), std::string::npos)
            << c.body << " -> " << r.ErrorDescription;
        EXPECT_TRUE(r.Token.empty()) << "a half-read record leaked: " << c.body;
    }
}

// A null counts like a missing key, so Notes stays empty. Rank accepts 3.0 because it is a whole
// number, while 1.5 is refused in the test above. Without isError the reply counts as a success.
TEST(ReplyReader, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    auto r = ReadReply<LoginResult>(
        Reply(200, R"({"Token":"abc","PlayerID":"7","Rank":3.0,"Notes":null,"Extra":{"x":1}})"), kUrl);
    EXPECT_FALSE(r.isError);
    EXPECT_EQ(r.Token, "abc");
    EXPECT_EQ(r.PlayerID, "7");
    EXPECT_EQ(r.Rank, 3);
    EXPECT_TRUE(r.Notes.empty());
    EXPECT_TRUE(r.BaseId.empty());
    EXPECT_FALSE(r.NewlyCreated);
}

TEST(ReplyReader, QuestionsReadInOrderWithNestedProblemsNamed) {
    auto r = ReadReply<GetQuestionsResult>(Reply(200, R"({"isError":false,"Questions":[
        {"Id":4,"Question":"س؟","Options":["أ","ب","ج","د"],"Correct":2,"Level":"H"},
        {"Id":9,"Question":"ص؟","Options":["1","2","3","4"],"Correct":0}]})"),
                                           kUrl);
    ASSERT_FALSE(r.isError) << r.ErrorDescription;
    ASSERT_EQ(r.Questions.size(), 2u);
    EXPECT_EQ(r.Questions[0].Id, 4);
    EXPECT_EQ(r.Questions[0].Options[2], "ج");
    EXPECT_EQ(r.Questions[0].Correct, 2);
    // The second question has no Level, and that is no error: the field keeps its empty default.
    EXPECT_EQ(r.Questions[1].Level, "");

    auto none = ReadReply<GetQuestionsResult>(Reply(200, R"({"isError":false})"), kUrl);
    EXPECT_TRUE(none.Questions.empty());

    // The second Id is text instead of a number. One bad element fails the whole reply, so the
    // valid first question is dropped too, and the zero-based path "Questions[1].Id" says where to
    // look.
    auto bad = ReadReply<GetQuestionsResult>(Reply(200, R"({"Questions":[{"Id":1},{"Id":"2"}]})"), kUrl);
    EXPECT_EQ(bad.Error, Error::ServiceNotAvailable);
    EXPECT_NE(bad.ErrorDescription.find("Questions[1].Id"), std::string::npos) << bad.ErrorDescription;
    EXPECT_TRUE(bad.Questions.empty());
}

// The reply carries the settings as a list of "name:value" texts, and reading it also fills
// Values. An empty or missing list is a success with an empty map.
TEST(GlobalSettings, StringValuesBecomeTheMap) {
    struct Case {
        const char* body;
        std::map<std::string, std::string, std::less<>> expected;
    };
    const Case cases[] = {
        {R"({"StringValues":["EASY_QUESTION_TIMING:12","MIN_AI_STRENGTH:0.5"]})",
         {{"EASY_QUESTION_TIMING", "12"}, {"MIN_AI_STRENGTH", "0.5"}}},
        {R"({"StringValues":[]})", {}},
        {R"({})", {}},
        // Only the piece between the first and a second ':' is the value.
        {R"({"StringValues":["A:1:2","B:"]})", {{"A", "1"}, {"B", ""}}},
        // Malformed entries are skipped, a repeated name keeps its first value.
        {R"({"StringValues":["NOCOLON","A:1","A:2"]})", {{"A", "1"}}},
    };
    for (const auto& c : cases) {
        auto r = ReadReply<GetGlobalSettingsResult>(Reply(200, c.body), kUrl);
        EXPECT_FALSE(r.isError) << c.body;
        EXPECT_EQ(r.Values, c.expected) << c.body;
    }
}

}  // namespace
}  // namespace Tovaro::BaaS
