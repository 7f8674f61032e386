// Scores: temp updates, records and cloning.
#include "support/Subscriptions.h"
#include "modules/levelup/LevelUpEvents.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/Score.h"
#include "modules/levelup/ScoreTemplate.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/store/EconomyFixture.h"

using namespace Tovaro::LevelUp;

// Collects the global score events and those of one score in a single list, so a test can check
// the order between the two kinds as well as their values.
class ScoreTest : public EconomyTest {
protected:
    // The handlers capture this fixture, and the global events do not belong to it, so their
    // subscriptions are held here for as long as the fixture lives.
    testutil::Subscriptions subs;
    void Record(Score& score) {
        subs += LevelUpEvents::OnScoreTempUpdated.Add([this](Score& s, float v) { calls.push_back("temp:" + s.GetName() + ":" + Num(v)); });
        subs += score.OnScoreTempUpdate.Add([this](Score& s, float v) { calls.push_back("own-temp:" + s.GetName() + ":" + Num(v)); });
        subs += LevelUpEvents::OnScoreNewRecord.Add([this](Score& s, float v) {
            // The best record is read while the event is being delivered: "record:11 best=11"
            // holds only if the new record is in place before listeners are told.
            calls.push_back("record:" + Num(v) + " best=" + Num(s.GetBestRecord()));
        });
        subs += score.OnScoreNewRecord.Add([this](Score&, float v) { calls.push_back("own-record:" + Num(v)); });
    }
    // The cast drops any fraction, so 10.5 would read "10"; the tests therefore use whole scores.
    static std::string Num(float v) { return std::to_string(static_cast<int>(v)); }
    std::vector<std::string> calls;
};

TEST_F(ScoreTest, OnlyABetterTempBecomesTheRecord) {
    auto& higher = LevelUpManager::Create<ScoreTemplate>(ScoreType::HigherIsBetter, 0.0f);
    Score& score = higher.Clone("personal_challenge");
    EXPECT_EQ(score.GetBestRecord(), 0);
    score.Set(10);
    score.Save();
    ASSERT_EQ(score.GetBestRecord(), 10);
    EXPECT_EQ(Store().GetFloat("score.personal_challenge"), 10);
    EXPECT_TRUE(Tovaro::Storage::StorageItemsManager::FloatStackStorage().Contains("score.personal_challenge"));

    // Listening starts after the first save, so the list holds nothing from setting up the record
    // of 10.
    Record(score);
    score.Set(10);
    score.Save();
    EXPECT_EQ(score.GetTemp(), 10) << "an equal score is no record and keeps the attempt";
    EXPECT_EQ(calls, (std::vector<std::string>{"temp:personal_challenge:10", "own-temp:personal_challenge:10"}));

    calls.clear();
    // Without an argument the step is 1. The attempt still stands at 10 because the equal save did
    // not reset it, so this makes 11 and beats the record.
    score.Increase();
    score.Save();
    EXPECT_EQ(calls, (std::vector<std::string>{"temp:personal_challenge:11", "own-temp:personal_challenge:11",
                                               "record:11 best=11", "own-record:11"}));
    EXPECT_EQ(Store().GetFloat("score.personal_challenge"), 11);
    // A save that sets a record also puts the attempt back to the template's starting value, here
    // 0.
    EXPECT_EQ(score.GetTemp(), 0);
}

TEST_F(ScoreTest, LowerIsBetterNeedsASmallerTemp) {
    auto& lower = LevelUpManager::Create<ScoreTemplate>(ScoreType::LowerIsBetter, 100.0f);
    Score& time = lower.Clone("time");
    EXPECT_EQ(time.GetTemp(), 100);
    time.Set(5);
    // The attempt of 5 is compared with a stored value of 0, and 5 is not below 0.
    EXPECT_FALSE(time.IsTempNewRecord()) << "a never stored record reads 0";
    time.StorageItem.Set(30);
    EXPECT_TRUE(time.IsTempNewRecord());
    // 5 + 25 gives exactly the stored 30, and a tie is no record in this direction either.
    time.Increase(25);
    EXPECT_FALSE(time.IsTempNewRecord());
    time.Reset();
    EXPECT_EQ(time.GetTemp(), 100);
}

TEST_F(ScoreTest, CloningAnExistingNameReusesTheScore) {
    auto& a = LevelUpManager::Create<ScoreTemplate>(ScoreType::HigherIsBetter, 0.0f);
    auto& b = LevelUpManager::Create<ScoreTemplate>(ScoreType::LowerIsBetter, 7.0f);
    Score& first = a.Clone("s");
    first.Set(3);
    Score& second = b.Clone("s");
    EXPECT_EQ(&first, &second);
    // The score stays bound to the template that first created it; only the attempt takes its
    // value from the second one, so the 3 set above becomes 7.
    EXPECT_EQ(&second.Template(), &a);
    EXPECT_EQ(second.GetTemp(), 7) << "the temp still starts at the cloning template's value";
    EXPECT_EQ(warnings, std::vector<std::string>{"Tried to clone an existing score `s`, it is better to have identical "
                                                 "scores names"});
    EXPECT_EQ(LevelUpManager::GetScore("s"), &first);
    // Looking up an unknown name yields null and does not create a score.
    EXPECT_EQ(LevelUpManager::GetScore("t"), nullptr);
}
