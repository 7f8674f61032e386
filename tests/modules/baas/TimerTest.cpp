// Server-backed timers against the reference backend: started there, counted down on
// the device clock, refused and settled by the backend on its own clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CloudBackend.h"
#include "modules/baas/Timer.h"
#include "modules/baas/TimersManager.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace Tovaro::BaaS::testing {
namespace {

class TimerTest : public CloudBackend {
protected:
    void SetUp() override {
        CloudBackend::SetUp();
        SwitchProfile("device");
        LoginAs("timer-device-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        serverNow = 1'800'000'000;
        platform::Clock::Freeze(serverNow * 1000);
        sink_ = platform::Log::AddSink([this](platform::LogLevel, std::string_view line) {
            if (line.starts_with("OnTimerCheckIn")) checkInLog.emplace_back(line);
        });
    }
    void TearDown() override {
        platform::Log::RemoveSink(sink_);
        platform::Clock::Reset();
        CloudBackend::TearDown();
    }
    void Advance(int seconds) {
        serverNow += seconds;
        platform::Clock::Advance(std::chrono::seconds(seconds));
    }

    std::vector<std::string> checkInLog;

private:
    std::size_t sink_ = 0;
};

TEST_F(TimerTest, NeverStartedTimerShowsItsDefault) {
    Timer timer("idle", 3600);
    EXPECT_EQ(TimersManager::Timers().back(), &timer);
    EXPECT_EQ(timer.GetDuration(), 3600);
    EXPECT_EQ(timer.GetRemainingSeconds(), 0);
    EXPECT_FALSE(timer.CanCheckIn());
    EXPECT_TRUE(timer.CanStart());
}

TEST_F(TimerTest, StartCountDownAndCheckIn) {
    Timer timer("chest", 60);
    timer.Start();
    ASSERT_TRUE(Pump([&] { return timer.IsStarted(); }));
    EXPECT_EQ(timer.StartTime(), serverNow.load());
    EXPECT_EQ(timer.GetRemainingSeconds(), 60);
    EXPECT_EQ(platform::PrefsStore::Device().GetString("timer.chest"),
              "{\"d\":60, \"start\":" + std::to_string(serverNow.load()) + "}");

    // A second start is refused by the backend and changes nothing here.
    Advance(10);
    timer.Start();
    Settle();
    EXPECT_EQ(timer.GetRemainingSeconds(), 50);

    // Too early for the device: nothing is sent.
    timer.CheckIn();
    Settle();
    EXPECT_TRUE(checkInLog.empty());

    Advance(51);
    EXPECT_EQ(timer.GetRemainingSeconds(), 0);
    ASSERT_TRUE(timer.CanCheckIn());
    timer.CheckIn();
    ASSERT_TRUE(Pump([&] { return !timer.IsStarted(); }));
    EXPECT_TRUE(timer.CanStart());
    EXPECT_FALSE(platform::PrefsStore::Device().HasKey("timer.chest"));
    EXPECT_TRUE(checkInLog.empty());
}

TEST_F(TimerTest, RepliesAfterTheTimerIsGoneChangeNothing) {
    {
        Timer timer("brief", 60);
        timer.Start();
    }
    Settle();
    EXPECT_FALSE(platform::PrefsStore::Device().HasKey("timer.brief"));
}

TEST_F(TimerTest, BackendRefusalsOfACheckInAreLoggedAndKeepTheTimer) {
    Timer timer("gift", 60);
    timer.Start();
    ASSERT_TRUE(Pump([&] { return timer.IsStarted(); }));

    // The device clock runs ahead of the backend's: the backend says it is too early.
    platform::Clock::Advance(std::chrono::seconds(120));
    ASSERT_TRUE(timer.CanCheckIn());
    timer.CheckIn();
    ASSERT_TRUE(Pump([&] { return !checkInLog.empty(); }));
    EXPECT_EQ(checkInLog, std::vector<std::string>{"OnTimerCheckIn WrongRequest"});
    EXPECT_TRUE(timer.IsStarted());

    // The backend settled it meanwhile (another device checked in): unknown there now.
    serverNow += 120;
    Timer twin("gift", 60);
    timer.CheckIn();
    ASSERT_TRUE(Pump([&] { return !timer.IsStarted(); }));
    twin.StorageItem.DropCachedValue();
    platform::PrefsStore::Device().SetString("timer.gift", "{\"d\":60, \"start\":1}");
    twin.CheckIn();
    ASSERT_TRUE(Pump([&] { return checkInLog.size() == 2; }));
    EXPECT_EQ(checkInLog.back(), "OnTimerCheckIn RequestNotFound");
    EXPECT_TRUE(twin.IsStarted());
}

}  // namespace
}  // namespace Tovaro::BaaS::testing
