// The hourly top-up on the main scene: the countdown from the stored stamp, the time in
// the background caught up at once, the waiting message, and the top-up to 10.
#include "game/market/FreeGoldsAfterHour.h"
#include "game/market/MarketFixture.h"
#include "game/ui/DisplayText.h"

namespace {

class FreeGolds : public MarketFixture {
protected:
    Tovaro::Storage::IntStorageItem& Stamp() { return PermanentObjects::Instance->FreeGoldsPerHour; }
    // Valid only once the main scene has been entered, since the widget is built there; the
    // helpers below that read it share this condition.
    FreeGoldsAfterHour& Widget() { return *FreeGoldsAfterHour::Instance(); }
    std::string Counter() { return Widget().CounterText->Logical(); }
    bool Shown() { return Widget().Owner().ActiveSelf(); }
    bool Counting() { return Widget().CounterIcon->ActiveSelf(); }
    // Expects two digits for the minutes, as the counter prints them: "05:00" gives 5 * 60 + 0 =
    // 300.
    static int Seconds(const std::string& mmss) { return std::stoi(mmss.substr(0, 2)) * 60 + std::stoi(mmss.substr(3)); }
    // The counter shows 3600 minus this age, so 3590 leaves "00:10". Tests set the balance first,
    // because a change of gold can itself store a stamp.
    void StampSecondsAgo(int64_t seconds) {
        Stamp().Set(static_cast<int32_t>(GameManagerScript::GetTimeStamp() - seconds));
        Stamp().Save();
    }
};

TEST_F(FreeGolds, TheCountdownRunsOutAndATapTopsUpToTen) {
    gold->SetBalance(3);
    StampSecondsAgo(3590);
    Enter(SceneLoader::Main);
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(Counting());
    EXPECT_EQ(Counter(), "00:10");
    Engine().RunFor(5, 0.25);
    EXPECT_EQ(Counter(), "00:05");
    Engine().RunFor(6, 0.25);
    Later(11);
    EXPECT_FALSE(Counting()) << "the hour is over";
    // Only the missing gold is added: 3 becomes 10, not 13. The stamp is removed with it, and
    // spending 2 afterwards drops the balance to 8 and stores a new one.
    Press("FreeGoldsAfterHour");
    EXPECT_EQ(gold->GetBalance(), 10);
    EXPECT_FALSE(Stamp().IsPreviouslyStored()) << "the next fall starts a new hour";
    EXPECT_FALSE(Find("FreeGoldsAfterHour"));

    gold->Decrease(2);
    EXPECT_TRUE(Stamp().IsPreviouslyStored());
}

TEST_F(FreeGolds, ATapBeforeTheEndOnlySaysToWait) {
    gold->SetBalance(4);
    StampSecondsAgo(3300);
    Enter(SceneLoader::Main);
    EXPECT_EQ(Counter(), "05:00");
    Press("FreeGoldsAfterHour");
    EXPECT_EQ(gold->GetBalance(), 4);
    ASSERT_TRUE(Info().IsShown());
    // The dialog shows its text already broken into lines, so the expected text goes through the
    // same splitting, with 25 as the line length.
    EXPECT_EQ(Body(Info()), DisplayText::SplitIntoLines("في حال كان رصديقك أقل من 10 دنانير، فيمكنك الانتظار إلى حين "
                                                        "انتهاء المدة الظاهرة لإكمال الرصيد حتى الـ 10",
                                                        25));
    EXPECT_TRUE(Stamp().IsPreviouslyStored());
}

TEST_F(FreeGolds, TimeInTheBackgroundIsCaughtUpAtOnce) {
    gold->SetBalance(3);
    StampSecondsAgo(0);
    Enter(SceneLoader::Main);
    EXPECT_EQ(Counter(), "60:00");
    Engine().RunFor(10, 0.25);
    const int left = Seconds(Counter());
    Engine().OnApplicationPause.Invoke(true);
    Engine().RunFor(120, 0.5);
    EXPECT_EQ(Seconds(Counter()), left) << "the countdown waits while in the background";
    Engine().OnApplicationPause.Invoke(false);
    Engine().RunFor(1, 0.25);
    // 120 seconds in the background plus the one just run make 121; a second either way allows for
    // rounding to whole seconds.
    EXPECT_GE(left - Seconds(Counter()), 120);
    EXPECT_LE(left - Seconds(Counter()), 122);
}

TEST_F(FreeGolds, HiddenWithTenOrMoreGoldAndWithoutAStamp) {
    gold->SetBalance(12);
    StampSecondsAgo(100);
    Enter(SceneLoader::Main);
    EXPECT_FALSE(Shown()) << "12 gold";
    Stamp().Remove();
    gold->SetBalance(5);
    // Removed again because the fall from 12 to 5 gold may have started a new hour, and this case
    // needs low gold with no stamp at all.
    Stamp().Remove();
    Enter(SceneLoader::Main);
    EXPECT_FALSE(Shown()) << "no stamp";
    EXPECT_EQ(FreeGoldsAfterHour::FormatRemaining(65), "01:05");
    // A full hour stays in minutes; there is no hours field.
    EXPECT_EQ(FreeGoldsAfterHour::FormatRemaining(3600), "60:00");
}

}  // namespace
