/*
 * Checks the settings call end to end through the fixture's Api, and separately the check that
 * admits or refuses a setting's name and value. The endpoint tests start from a fresh store, so
 * untouched settings answer with their defaults. One test then changes the store directly and
 * expects the next replies to follow. Replies carry each setting as one "NAME:value" string in
 * StringValues.
 */
#include "ServerTestSupport.h"
#include "server/model/GlobalSettings.h"

namespace servertest {
namespace {

class SettingsEndpointTest : public ApiFixture {
protected:
    // Puts GameId ahead of the given fields, so a test of a missing GameId has to use Call
    // directly.
    nlohmann::json Fetch(Fields extra) {
        Fields fields{{"GameId", "parvel_trip"}};
        for (auto& f : extra) fields.push_back(std::move(f));
        return Call("global/settings.php", std::move(fields));
    }
};

TEST_F(SettingsEndpointTest, AnswersTheGamesDefaultsInTheRequestedOrder) {
    const std::string types =
        "EASY_QUESTION_TIMING,MEDIUM_QUESTION_TIMING,HARD_QUESTION_TIMING,DAILY_GIFT_GOLDS,"
        "PERSONAL_FREE_MATCHES_LIMIT,INITIAL_GOLDS,INTERSTATIAL_ADS_INTERVAL,VIDEO_REWARD_GOLDS,"
        "GOLDS_ON_PASS_CASTLE,WAIT_TIME_BEFORE_AI,MIN_AI_STRENGTH,AI_STRENGTH_EFFECT_FOR_HARD_QUESTIONS,"
        "AI_STRENGTH_EFFECT_FOR_EASY_QUESTIONS,INVITATION_REWARD_GOLDS,ONLINE_QUESTIONS_COUNT,"
        "PERSONAL_CHALLENGE_PAIED_PRICE";
    const auto reply = Fetch({{"Types", types}, {"GameVersion", "0.1"}});
    ExpectOk(reply);
    // Compared as a whole vector: a changed order, an extra entry or a different number format
    // such as 0.720 fails.
    const std::vector<std::string> expected = {
        "EASY_QUESTION_TIMING:12", "MEDIUM_QUESTION_TIMING:16", "HARD_QUESTION_TIMING:21",
        "DAILY_GIFT_GOLDS:10", "PERSONAL_FREE_MATCHES_LIMIT:5", "INITIAL_GOLDS:40",
        "INTERSTATIAL_ADS_INTERVAL:2", "VIDEO_REWARD_GOLDS:2", "GOLDS_ON_PASS_CASTLE:20",
        "WAIT_TIME_BEFORE_AI:12", "MIN_AI_STRENGTH:30", "AI_STRENGTH_EFFECT_FOR_HARD_QUESTIONS:0.72",
        "AI_STRENGTH_EFFECT_FOR_EASY_QUESTIONS:1.72", "INVITATION_REWARD_GOLDS:1", "ONLINE_QUESTIONS_COUNT:10",
        "PERSONAL_CHALLENGE_PAIED_PRICE:5"};
    EXPECT_EQ(reply["StringValues"].get<std::vector<std::string>>(), expected);
}

TEST_F(SettingsEndpointTest, LeavesOutNamesWithoutValueUnlessAFallbackIsAsked) {
    ASSERT_TRUE(storage_->PutSetting("MIN_AI_STRENGTH", "45.5"));
    ASSERT_TRUE(storage_->RemoveSetting("ONLINE_QUESTIONS_COUNT"));
    auto reply = Fetch({{"Types", "MIN_AI_STRENGTH,ONLINE_QUESTIONS_COUNT,NO_SUCH"}});
    // The removed setting and the unknown name are both dropped without an error or an empty
    // entry.
    EXPECT_EQ(reply["StringValues"].get<std::vector<std::string>>(), std::vector<std::string>{"MIN_AI_STRENGTH:45.5"});

    reply = Fetch({{"Types", "NO_SUCH"}, {"ValueIfNull", "0"}});
    EXPECT_EQ(reply["StringValues"].get<std::vector<std::string>>(), std::vector<std::string>{"NO_SUCH:0"});

    // One fewer than the defaults because ONLINE_QUESTIONS_COUNT was removed above; the override
    // of MIN_AI_STRENGTH replaces its value and adds no entry.
    EXPECT_EQ(Fetch({{"Types", ""}})["StringValues"].size(), server::DefaultSettings().size() - 1);
    ExpectError(Call("global/settings.php", {{"Types", "MIN_AI_STRENGTH"}}), "missing", "GameId");
}

TEST(GlobalSettingsCheck, RefusesValuesTheGameCannotRead) {
    // Known names are held to their kind of number: 1.5 fails for a timing, while 45.5 passes for
    // MIN_AI_STRENGTH. An unlisted name may hold text, but not a colon, which parts name from
    // value in replies, nor a line break.
    struct Case {
        const char* name;
        const char* value;
        bool ok;
    } cases[] = {
        {"EASY_QUESTION_TIMING", "15", true},     {"EASY_QUESTION_TIMING", "1.5", false},
        {"EASY_QUESTION_TIMING", "ten", false},   {"MIN_AI_STRENGTH", "45.5", true},
        {"MIN_AI_STRENGTH", "45,5", false},       {"MIN_AI_STRENGTH", "4e1", false},
        {"NEW_FEATURE_FLAG", "on", true},         {"NEW_FEATURE_FLAG", "a:b", false},
        {"BAD NAME", "1", false},                 {"x'); DROP TABLE settings;--", "1", false},
        {"NEW_FEATURE_FLAG", "line\nbreak", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // CheckSetting returns a value only when it refuses, hence the negation.
        EXPECT_EQ(!server::CheckSetting(c.name, c.value).has_value(), c.ok);
    }
}

}  // namespace
}  // namespace servertest
