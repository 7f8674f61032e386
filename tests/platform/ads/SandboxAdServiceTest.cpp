// The sandbox ad service answers like the mediation service: after delays, never inside
// the call that asked, with rewards only for videos watched to their end, and with the
// three fill modes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/ads/NetworkInterstitial.h"
#include "platform/ads/SandboxAdService.h"

using namespace platform::ads;

namespace {

// Init gets both units, but they load differently: rewarded videos load by themselves,
// interstitials only after LoadInterstitial.
constexpr std::array kUnits{AdUnit::RewardedVideo, AdUnit::Interstitial};

// Turns each callback into a line of text, so a test can compare what was reported, and in which
// order, with a plain list.
class SandboxAdServiceTest : public ::testing::Test {
protected:
    // Shared by all services made within one test, so a test with two of them must Take the events
    // of the first before it runs the second.
    std::vector<std::string> events;

    std::unique_ptr<SandboxAdService> Make(AdFill fill, std::string_view key = "5a1e0c2b") {
        SandboxAdSettings s;
        s.fill = fill;
        auto service = std::make_unique<SandboxAdService>(s);
        auto& e = service->Events;
        // Each handler keeps its own copy of note, since this local is gone once Make returns. The
        // copies point at the fixture, which outlives the services held by the test body.
        auto note = [this](std::string what) { events.push_back(std::move(what)); };
        e.RewardedVideoAdOpened = [note] { note("rv opened"); };
        e.RewardedVideoAdClosed = [note] { note("rv closed"); };
        e.RewardedVideoAvailabilityChanged = [note](bool a) { note(a ? "rv available" : "rv unavailable"); };
        e.RewardedVideoAdStarted = [note] { note("rv started"); };
        e.RewardedVideoAdEnded = [note] { note("rv ended"); };
        e.RewardedVideoAdRewarded = [note](const AdPlacement& p) { note("rv rewarded " + p.name); };
        e.RewardedVideoAdShowFailed = [note](const AdError& err) { note("rv show failed " + err.description); };
        e.InterstitialAdReady = [note] { note("is ready"); };
        e.InterstitialAdLoadFailed = [note](const AdError& err) { note("is load failed " + err.description); };
        e.InterstitialAdShowSucceeded = [note] { note("is show succeeded"); };
        e.InterstitialAdShowFailed = [note](const AdError& err) { note("is show failed " + err.description); };
        e.InterstitialAdOpened = [note] { note("is opened"); };
        e.InterstitialAdClosed = [note] { note("is closed"); };
        // Called after the handlers are in place, so that no event can come before there is
        // something to record it.
        service->Init(key, kUnits);
        return service;
    }
    static void Run(SandboxAdService& s, double seconds) {
        // The small tolerance stops rounding from adding a step. Ten additions of 0.1 give
        // slightly less than 1, so with a plain comparison Run(s, 1) would update eleven times
        // instead of ten.
        for (double t = 0; t < seconds - 1e-9; t += 0.1) s.Update(0.1);
    }
    // Empties the list as it returns it, so each comparison covers just the events since the
    // previous Take.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
};

TEST_F(SandboxAdServiceTest, ARewardedVideoLoadsPlaysRewardsAtItsEndAndReloadsAfterClosing) {
    auto s = Make(AdFill::Fill);
    const auto& cfg = s->Settings();
    EXPECT_FALSE(s->IsRewardedVideoAvailable());
    // Loading starts only after initialisation, so the two delays add up; the extra 0.2 s is a
    // margin for the 0.1 s steps.
    Run(*s, cfg.initDelay + cfg.loadDelay + 0.2);
    EXPECT_TRUE(s->IsRewardedVideoAvailable());
    EXPECT_EQ(Take(), (std::vector<std::string>{"rv available"}));

    s->ShowRewardedVideo();
    EXPECT_TRUE(events.empty()) << "nothing is reported from inside the call";
    // A tiny step is enough: the show was decided in the call, and its events only wait for the
    // next Update.
    s->Update(0.01);
    EXPECT_EQ(Take(), (std::vector<std::string>{"rv unavailable", "rv opened", "rv started"}));
    ASSERT_TRUE(s->CurrentShow());
    Run(*s, cfg.rewardedSeconds + 0.2);
    // The reward comes when the video ends, while the ad is still on screen. Closing is a separate
    // step that the user takes later.
    EXPECT_TRUE(s->CurrentShow()->completed);
    EXPECT_EQ(Take(), (std::vector<std::string>{"rv ended", "rv rewarded DefaultRewardedVideo"}));

    s->CloseAd();
    s->Update(0.01);
    EXPECT_EQ(Take(), (std::vector<std::string>{"rv closed"}));
    EXPECT_FALSE(s->CurrentShow());
    // The next video starts loading by itself after the close, and no initialisation delay is
    // needed this time.
    Run(*s, cfg.loadDelay + 0.2);
    EXPECT_TRUE(s->IsRewardedVideoAvailable());
}

TEST_F(SandboxAdServiceTest, AVideoClosedBeforeItsEndIsNotRewarded) {
    auto s = Make(AdFill::Fill);
    Run(*s, 4);
    s->ShowRewardedVideo();
    Run(*s, 2);
    s->CloseAd();
    // Ten more seconds after the early close give a reward that was merely late the time to show
    // up.
    Run(*s, 10);
    for (const auto& e : events) EXPECT_EQ(e.find("rewarded"), std::string::npos) << e;
}

TEST_F(SandboxAdServiceTest, InterstitialsLoadOnRequestAndAreUsedUpByAShow) {
    auto s = Make(AdFill::Fill);
    Run(*s, 1);
    s->ShowInterstitial();
    s->Update(0.01);
    // Only the last event counts here, and Take also drops anything that came before it.
    EXPECT_EQ(Take().back(), "is show failed Show Fail: No ads to show");

    s->LoadInterstitial();
    s->LoadInterstitial();  // one load at a time
    Run(*s, s->Settings().loadDelay + 0.2);
    EXPECT_TRUE(s->IsInterstitialReady());
    // A single "is ready" for two requests shows that the second one was ignored while the first
    // was loading.
    EXPECT_EQ(Take(), (std::vector<std::string>{"rv available", "is ready"}));
    s->ShowInterstitial();
    s->Update(0.01);
    // Showing the ad uses it up at once; another needs a new LoadInterstitial.
    EXPECT_FALSE(s->IsInterstitialReady());
    EXPECT_EQ(Take(), (std::vector<std::string>{"is opened", "is show succeeded"}));
    s->ShowRewardedVideo();  // an ad is already on screen
    s->Update(0.01);
    EXPECT_EQ(Take(), (std::vector<std::string>{"rv show failed Show Fail: an ad is already showing"}));
    s->CloseAd();
    s->Update(0.01);
    EXPECT_EQ(Take(), (std::vector<std::string>{"is closed"}));
}

TEST_F(SandboxAdServiceTest, WithNoFillNothingEverLoads) {
    auto s = Make(AdFill::None);
    Run(*s, 60);
    EXPECT_FALSE(s->IsRewardedVideoAvailable());
    s->LoadInterstitial();
    Run(*s, 5);
    EXPECT_FALSE(s->IsInterstitialReady());
    // The minute of waiting added nothing to this list: a rewarded video without fill is silent,
    // while an interstitial that was asked for reports its failure.
    EXPECT_EQ(Take(), (std::vector<std::string>{"is load failed No Fill"}));
    s->ShowRewardedVideo();
    s->Update(0.01);
    EXPECT_EQ(Take(), (std::vector<std::string>{"rv show failed Show Fail: No ads to show"}));
}

TEST_F(SandboxAdServiceTest, WithFailingAdsTheyLoadButEveryShowFailsAndUsesTheInterstitialUp) {
    auto s = Make(AdFill::Fail);
    s->LoadInterstitial();
    Run(*s, 1);
    // Asked again a second later, so that the readiness checked below doesn't rest on a request
    // made right after Init.
    s->LoadInterstitial();
    Run(*s, 4);
    ASSERT_TRUE(s->IsRewardedVideoAvailable());
    ASSERT_TRUE(s->IsInterstitialReady());
    Take();
    s->ShowRewardedVideo();
    // Both shows are asked for in the same frame and both get the playback error. A show that
    // fails never takes the screen, so the second isn't told that an ad is already showing.
    s->ShowInterstitial();
    s->Update(0.01);
    EXPECT_EQ(Take(), (std::vector<std::string>{"rv show failed Show Fail: the ad could not be played",
                                                "is show failed Show Fail: the ad could not be played"}));
    EXPECT_FALSE(s->IsInterstitialReady());
    EXPECT_FALSE(s->CurrentShow());
}

TEST_F(SandboxAdServiceTest, AWrongKeyLeavesTheServiceOffAndPausedTimeStandsStill) {
    auto off = Make(AdFill::Fill, "not-a-key");
    Run(*off, 10);
    EXPECT_FALSE(off->IsInitialized());
    EXPECT_FALSE(off->IsRewardedVideoAvailable());
    off->LoadInterstitial();
    off->Update(0.01);
    // With a key that isn't accepted, requests are still answered through the callback on the next
    // Update, so a waiting caller isn't left hanging.
    EXPECT_EQ(Take(), (std::vector<std::string>{"is load failed the service is not initialised"}));

    auto s = Make(AdFill::Fill);
    s->OnApplicationPause(true);
    // Updates during a pause move no timer: ten seconds pass here without initialisation, and the
    // four after resuming are enough for it and the first load.
    Run(*s, 10);
    EXPECT_FALSE(s->IsInitialized());
    s->OnApplicationPause(false);
    Run(*s, 4);
    EXPECT_TRUE(s->IsRewardedVideoAvailable());
}

TEST(SandboxNetworkInterstitialTest, LoadsOpensAndClosesOrReportsNoFill) {
    std::vector<std::string> seen;
    SandboxNetworkInterstitial ad("unit");
    ad.OnAdOpening = [&] { seen.push_back("opening"); };
    ad.OnAdClosed = [&] { seen.push_back("closed"); };
    // Must stay silent; an event from it would appear as an extra entry in seen at the end.
    ad.Show();  // nothing loaded
    ad.LoadAd({});
    for (int i = 0; i < 40; ++i) ad.Update(0.1);
    ASSERT_TRUE(ad.IsLoaded());
    ad.Show();
    EXPECT_FALSE(ad.IsLoaded());
    // Nothing closes the ad explicitly: it closes itself within these 40 steps of 0.1 s, about
    // four seconds.
    for (int i = 0; i < 40; ++i) ad.Update(0.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"opening", "closed"}));

    SandboxAdSettings none;
    none.fill = AdFill::None;
    SandboxNetworkInterstitial empty("unit", none);
    std::string failure;
    empty.OnAdFailedToLoad = [&](const std::string& m) { failure = m; };
    empty.LoadAd({});
    for (int i = 0; i < 40; ++i) empty.Update(0.1);
    EXPECT_FALSE(empty.IsLoaded());
    // This class writes "No fill", while the ad service above reports "No Fill"; the comparison is
    // exact, so the two texts can't be swapped.
    EXPECT_EQ(failure, "No fill");
}

}  // namespace
