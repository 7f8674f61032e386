// Applying the backend's global settings over the defaults.
#include <gtest/gtest.h>

#include <map>

#include "game/shell/GameSettings.h"

class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { GameSettings::ResetToDefaults(); }
    void TearDown() override { GameSettings::ResetToDefaults(); }
};

TEST_F(GameSettingsTest, KeysAreSentInOrderWithTheBackendsSpelling) {
    EXPECT_EQ(GameSettings::GlobalSettingsTypes(),
              "EASY_QUESTION_TIMING,MEDIUM_QUESTION_TIMING,HARD_QUESTION_TIMING,DAILY_GIFT_GOLDS,"
              "PERSONAL_FREE_MATCHES_LIMIT,INITIAL_GOLDS,INTERSTATIAL_ADS_INTERVAL,VIDEO_REWARD_GOLDS,"
              "GOLDS_ON_PASS_CASTLE,WAIT_TIME_BEFORE_AI,MIN_AI_STRENGTH,AI_STRENGTH_EFFECT_FOR_HARD_QUESTIONS,"
              "AI_STRENGTH_EFFECT_FOR_EASY_QUESTIONS,INVITATION_REWARD_GOLDS,ONLINE_QUESTIONS_COUNT,"
              "PERSONAL_CHALLENGE_PAIED_PRICE");
    EXPECT_EQ(GameSettings::ManualGameVersion, "0.1");
}

TEST_F(GameSettingsTest, EveryKeyReachesItsField) {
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
    GameSettings::ApplyGlobalSettings(reply);
    EXPECT_EQ(GameSettings::EasyQuestionTiming, 1);
    EXPECT_EQ(GameSettings::MediumQuestionTiming, 2);
    EXPECT_EQ(GameSettings::HardQuestionTiming, 3);
    EXPECT_EQ(GameSettings::DailyGiftGolds, 4);
    EXPECT_EQ(GameSettings::PersonalChallengeFreeMatchesLimit, 5);
    EXPECT_EQ(GameSettings::GameInitialGolds, 6);
    EXPECT_EQ(GameSettings::InterstitialAdsShowInterval, 7);
    EXPECT_EQ(GameSettings::VideoRewardGolds, 8);
    EXPECT_EQ(GameSettings::GoldsOnCastlePass, 9);
    EXPECT_EQ(GameSettings::WaitTimeToPlayVSAI, 10);
    EXPECT_FLOAT_EQ(GameSettings::MinimumAIStrength, 45.5f);
    EXPECT_FLOAT_EQ(GameSettings::AIStrengthEffectByHardQuestions, 0.5f);
    EXPECT_FLOAT_EQ(GameSettings::AIStrengthEffectByEasyQuestions, 2.25f);
    EXPECT_EQ(GameSettings::InvitationGolds, 14);
    EXPECT_EQ(GameSettings::OnlineQuestionsCount, 15);
    EXPECT_EQ(GameSettings::PersonalChallengePaiedPrice, 16);
}

TEST_F(GameSettingsTest, MissingEmptyOrBadValuesKeepTheField) {
    std::map<std::string, std::string, std::less<>> reply = {
        {"ONLINE_QUESTIONS_COUNT", ""},     {"EASY_QUESTION_TIMING", "fast"}, {"MEDIUM_QUESTION_TIMING", "16.5"},
        {"DAILY_GIFT_GOLDS", "99999999999"}, {"MIN_AI_STRENGTH", "45,5"},      {"WAIT_TIME_BEFORE_AI", " 0 "},
        {"INITIAL_GOLDS", "-3"},             {"UNKNOWN_KEY", "1"},
    };
    GameSettings::ApplyGlobalSettings(reply);
    EXPECT_EQ(GameSettings::HardQuestionTiming, 21) << "absent";
    EXPECT_EQ(GameSettings::OnlineQuestionsCount, 10) << "empty";
    EXPECT_EQ(GameSettings::EasyQuestionTiming, 12) << "not a number";
    EXPECT_EQ(GameSettings::MediumQuestionTiming, 16) << "not an integer";
    EXPECT_EQ(GameSettings::DailyGiftGolds, 10) << "out of range";
    EXPECT_FLOAT_EQ(GameSettings::MinimumAIStrength, 30) << "comma is no decimal point";
    EXPECT_EQ(GameSettings::WaitTimeToPlayVSAI, 0) << "applied as it comes, without limits";
    EXPECT_EQ(GameSettings::GameInitialGolds, -3);
}
