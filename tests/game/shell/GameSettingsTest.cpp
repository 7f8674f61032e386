// Applying the backend's global settings over the defaults.
#include <gtest/gtest.h>

#include <map>

#include "engine/ManualEngine.h"
#include "game/shell/GameSettings.h"

// A new object is built for each test, so every test starts from the defaults. It is a plain
// instance and not GameSettings::Get(), which is why these tests need no engine.
class GameSettingsTest : public ::testing::Test {
protected:
    GameSettings settings;
};

// The list is compared character by character: order, commas without spaces, and spellings such as
// INTERSTATIAL and PAIED. These are the names the backend knows, so correcting one here or in the
// settings would lose its value.
TEST_F(GameSettingsTest, KeysAreSentInOrderWithTheBackendsSpelling) {
    EXPECT_EQ(GameSettings::GlobalSettingsTypes(),
              "EASY_QUESTION_TIMING,MEDIUM_QUESTION_TIMING,HARD_QUESTION_TIMING,DAILY_GIFT_GOLDS,"
              "PERSONAL_FREE_MATCHES_LIMIT,INITIAL_GOLDS,INTERSTATIAL_ADS_INTERVAL,VIDEO_REWARD_GOLDS,"
              "GOLDS_ON_PASS_CASTLE,WAIT_TIME_BEFORE_AI,MIN_AI_STRENGTH,AI_STRENGTH_EFFECT_FOR_HARD_QUESTIONS,"
              "AI_STRENGTH_EFFECT_FOR_EASY_QUESTIONS,INVITATION_REWARD_GOLDS,ONLINE_QUESTIONS_COUNT,"
              "PERSONAL_CHALLENGE_PAIED_PRICE");
    EXPECT_EQ(settings.ManualGameVersion, "0.1");
}

TEST_F(GameSettingsTest, EveryKeyReachesItsField) {
    // The sixteen values all differ, so two keys wired to each other's fields would fail. Three
    // fields take fractions; the rest are whole numbers. The reply is a list of pairs here and a
    // map in the next test, and ApplyGlobalSettings accepts both.
    const std::vector<std::pair<std::string, std::string>> reply = {
        {"EASY_QUESTION_TIMING", "1"},          {"MEDIUM_QUESTION_TIMING", "2"},
        {"HARD_QUESTION_TIMING", "3"},          {"DAILY_GIFT_GOLDS", "4"},
        {"PERSONAL_FREE_MATCHES_LIMIT", "5"},   {"INITIAL_GOLDS", "6"},
        {"INTERSTATIAL_ADS_INTERVAL", "7"},     {"VIDEO_REWARD_GOLDS", "8"},
        {"GOLDS_ON_PASS_CASTLE", "9"},          {"WAIT_TIME_BEFORE_AI", "10"},
        {"MIN_AI_STRENGTH", "45.5"},            {"AI_STRENGTH_EFFECT_FOR_HARD_QUESTIONS", "0.5"},
        {"AI_STRENGTH_EFFECT_FOR_EASY_QUESTIONS", "2.25"}, {"INVITATION_REWARD_GOLDS", "14"},
        {"ONLINE_QUESTIONS_COUNT", "15"},       {"PERSONAL_CHALLENGE_PAIED_PRICE", "16"},
    };
    settings.ApplyGlobalSettings(reply);
    EXPECT_EQ(settings.EasyQuestionTiming, 1);
    EXPECT_EQ(settings.MediumQuestionTiming, 2);
    EXPECT_EQ(settings.HardQuestionTiming, 3);
    EXPECT_EQ(settings.DailyGiftGolds, 4);
    EXPECT_EQ(settings.PersonalChallengeFreeMatchesLimit, 5);
    EXPECT_EQ(settings.GameInitialGolds, 6);
    EXPECT_EQ(settings.InterstitialAdsShowInterval, 7);
    EXPECT_EQ(settings.VideoRewardGolds, 8);
    EXPECT_EQ(settings.GoldsOnCastlePass, 9);
    EXPECT_EQ(settings.WaitTimeToPlayVSAI, 10);
    EXPECT_FLOAT_EQ(settings.MinimumAIStrength, 45.5f);
    EXPECT_FLOAT_EQ(settings.AIStrengthEffectByHardQuestions, 0.5f);
    EXPECT_FLOAT_EQ(settings.AIStrengthEffectByEasyQuestions, 2.25f);
    EXPECT_EQ(settings.InvitationGolds, 14);
    EXPECT_EQ(settings.OnlineQuestionsCount, 15);
    EXPECT_EQ(settings.PersonalChallengePaiedPrice, 16);
}

TEST_F(GameSettingsTest, MissingEmptyOrBadValuesKeepTheField) {
    // A value must be readable as a whole or the field stays as it was: "45,5" leaves 30 and does
    // not become 45, and 99999999999 is beyond a 32-bit int, whose largest value is 2147483647.
    // Spaces around a number are accepted, so " 0 " gives 0. Zero and negative numbers are applied
    // without a range check, and an unknown key is passed over.
    std::map<std::string, std::string, std::less<>> reply = {
        {"ONLINE_QUESTIONS_COUNT", ""},     {"EASY_QUESTION_TIMING", "fast"}, {"MEDIUM_QUESTION_TIMING", "16.5"},
        {"DAILY_GIFT_GOLDS", "99999999999"}, {"MIN_AI_STRENGTH", "45,5"},      {"WAIT_TIME_BEFORE_AI", " 0 "},
        {"INITIAL_GOLDS", "-3"},             {"UNKNOWN_KEY", "1"},
    };
    settings.ApplyGlobalSettings(reply);
    EXPECT_EQ(settings.HardQuestionTiming, 21) << "absent";
    EXPECT_EQ(settings.OnlineQuestionsCount, 10) << "empty";
    EXPECT_EQ(settings.EasyQuestionTiming, 12) << "not a number";
    EXPECT_EQ(settings.MediumQuestionTiming, 16) << "not an integer";
    EXPECT_EQ(settings.DailyGiftGolds, 10) << "out of range";
    EXPECT_FLOAT_EQ(settings.MinimumAIStrength, 30) << "comma is no decimal point";
    EXPECT_EQ(settings.WaitTimeToPlayVSAI, 0) << "applied as it comes, without limits";
    EXPECT_EQ(settings.GameInitialGolds, -3);
}

TEST(GameSettingsRun, EachRunStartsFromTheDefaults) {
    {
        // The inner block ends the first engine before the second is made. GameSettings::Get()
        // belongs to the running engine, so the 5 applied here must be gone afterwards and the
        // default 21 back. The check inside the block proves that the 5 had really been applied.
        engine::Engine first(enginetest::ManualOptions());
        GameSettings::Get().ApplyGlobalSettings(std::map<std::string, std::string>{{"HARD_QUESTION_TIMING", "5"}});
        EXPECT_EQ(GameSettings::Get().HardQuestionTiming, 5);
    }
    engine::Engine second(enginetest::ManualOptions());
    EXPECT_EQ(GameSettings::Get().HardQuestionTiming, 21);
}
