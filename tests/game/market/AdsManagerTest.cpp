// The ads facade: the interstitial rule, how roles are initialised and told of pauses,
// and rewarded videos through the mediation platform over the sandbox service.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/Subscriptions.h"
#include "engine/Engine.h"
#include "engine/ManualEngine.h"
#include "game/market/AdmobAdsManager.h"
#include "game/market/AdsBuildSettings.h"
#include "game/market/AdsManager.h"
#include "game/market/DummyAdPlatform.h"
#include "game/market/IronSourceMediationAdPlatform.h"
#include "game/shell/GameSettings.h"
#include "modules/store/EconomyFixture.h"
#include "platform/ads/SandboxAdService.h"

namespace {

// A platform that writes down what it is asked.
struct RecordingPlatform : AdPlatform {
    // The log belongs to the caller and is held by reference, so several platforms can write into
    // one list and their relative order shows. The name prefixes the init, video and pause entries
    // only; the interstitial entries are the bare words "load" and "show".
    explicit RecordingPlatform(std::vector<std::string>& log, std::string name = "p") : log(log), name(name) {}
    std::vector<std::string>& log;
    std::string name;
    bool interstitialReady = false;
    void Init() override { log.push_back(name + " init"); }
    void ShowRewardedAd() override { log.push_back(name + " show video"); }
    bool IsRewardedAdReady() override { return true; }
    bool IsInterstitialAdReady() override { return interstitialReady; }
    void LoadInterstitialAd() override { log.push_back("load"); }
    void ShowInterstitialAd() override { log.push_back("show"); }
    void OnApplicationPause(bool paused) override { log.push_back(name + (paused ? " paused" : " resumed")); }
};

// The roles and the counter are reached through static accessors of AdsManager, so tests set them
// directly instead of building a facade object.
class AdsManagerTest : public EconomyTest {
protected:
    testutil::Subscriptions subs;
    std::vector<std::string> log;
    void TearDown() override {
        // The current ad service is process-wide, so a sandbox installed by one test has to be
        // taken out before the next one runs.
        platform::ads::AdService::SetCurrent(nullptr);
        EconomyTest::TearDown();
    }
    // Matches as the modes run them: preload when the questions start, count at the end.
    std::vector<std::string> Matches(int n) {
        // One line per match, numbered from 1: "2: load show" when both calls reached the
        // platform, a bare "1:" when neither did. The shared log is emptied before each match, so
        // earlier entries are lost and the last match's entries stay in it.
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i) {
            log.clear();
            AdsManager::RequestAdMobInterstitialIfNeeded();
            AdsManager::ShowAdmobInterstitialIfPossible();
            std::string line = std::to_string(i) + ":";
            for (auto& l : log) line += " " + l;
            out.push_back(line);
        }
        return out;
    }
};

// With interval 2 the first match only raises the counter to 1. At the second the request sees
// that this match will complete the interval and loads, then the show call displays the ad and
// puts the counter back to 0.
TEST_F(AdsManagerTest, AnInterstitialFollowsEveryIntervalthFinishedMatchAndIsPreloadedAtItsStart) {
    auto platform = std::make_shared<RecordingPlatform>(log);
    AdsManager::InterstitialAdPlatform() = platform;
    struct Case {
        int interval;
        std::vector<std::string> expected;
    };
    // Each expected list ends on a match that shows, which is why the counter must be 0 after
    // every case. Interval 0 gives the same result as 1: an ad after every match.
    for (const Case& c : {Case{2, {"1:", "2: load show", "3:", "4: load show"}},
                          Case{3, {"1:", "2:", "3: load show", "4:", "5:", "6: load show"}},
                          Case{1, {"1: load show", "2: load show"}},
                          Case{0, {"1: load show", "2: load show"}}}) {
        SCOPED_TRACE(c.interval);
        GameSettings::Get().InterstitialAdsShowInterval = c.interval;
        AdsManager::InterstitialAdShowCounter() = 0;
        EXPECT_EQ(Matches(static_cast<int>(c.expected.size())), c.expected);
        EXPECT_EQ(AdsManager::InterstitialAdShowCounter(), 0);
    }
    // The counter is 0 here, so one match at interval 2 leaves it at 1 and the next request has to
    // load. That request does not move the counter, so the match run further down is still the due
    // one.
    GameSettings::Get().InterstitialAdsShowInterval = 2;
    Matches(1);
    log.clear();
    AdsManager::RequestAdMobInterstitialIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"load"})) << "the match after a counted one is due";

    // A loaded interstitial is not loaded again; a show is asked for either way.
    platform->interstitialReady = true;
    EXPECT_EQ(Matches(1), (std::vector<std::string>{"1: show"}));
}

// With no platform in a role, readiness is false and showing is a no-op, but the cause is still
// recorded. Three matches take the counter through 1, 0 and 1, so it wraps at the interval even
// when there is nobody to show an ad.
TEST_F(AdsManagerTest, EmptyRolesDoNothingAndTheCounterStillCounts) {
    EXPECT_FALSE(AdsManager::IsRewardedAdReady());
    AdsManager::ShowRewardedAd("free_golds");
    EXPECT_EQ(AdsManager::RewardedAdCause(), "free_golds");
    Matches(3);
    EXPECT_EQ(AdsManager::InterstitialAdShowCounter(), 1);
}

// Duplicates are dropped within one InitPlatforms call only: calling it again initialises the same
// platform again. The third arrangement shows that an empty role is skipped and that the
// rewarded-video role comes before the interstitial one.
TEST_F(AdsManagerTest, EachDistinctPlatformIsInitialisedOnceAlongTheRolesAndPausesReachTwoRoles) {
    auto a = std::make_shared<RecordingPlatform>(log, "a");
    auto b = std::make_shared<RecordingPlatform>(log, "b");
    AdsManager::BannerAdPlatform() = a;
    AdsManager::RewardedVideoAdPlatform() = a;
    AdsManager::InterstitialAdPlatform() = b;
    AdsManager::InitPlatforms();
    EXPECT_EQ(log, (std::vector<std::string>{"a init", "b init"}));

    log.clear();
    AdsManager::InterstitialAdPlatform() = a;
    AdsManager::InitPlatforms();
    EXPECT_EQ(log, (std::vector<std::string>{"a init"}));

    log.clear();
    AdsManager::BannerAdPlatform() = nullptr;
    AdsManager::RewardedVideoAdPlatform() = b;
    AdsManager::InitPlatforms();
    EXPECT_EQ(log, (std::vector<std::string>{"b init", "a init"}));

    // Pause and resume go to the rewarded-video role, then the banner role (the roles of
    // the engine the facade runs in).
    log.clear();
    // The roles are filled again after this engine is created, because the ones set above do not
    // belong to it. Unlike initialisation, pauses are not reduced to distinct platforms: a holds
    // two roles and so hears each pause and each resume twice.
    engine::Engine e(enginetest::ManualOptions());
    AdsManager::BannerAdPlatform() = a;
    AdsManager::RewardedVideoAdPlatform() = a;
    auto& object = e.CreateObject("ads");
    auto& facade = object.AddComponent<AdsManager>();
    e.Step(0);
    facade.OnApplicationPause(true);
    facade.OnApplicationPause(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a paused", "a paused", "a resumed", "a resumed"}));
}

// No engine is stepped between the calls and the checks, so the dummy has to raise both success
// events from inside the show calls themselves.
TEST_F(AdsManagerTest, TheDummyPlatformPaysAndShowsAtOnce) {
    int videos = 0, interstitials = 0;
    subs += AdsManager::OnRewardedVideoSuccess.Add([&] { ++videos; });
    subs += AdsManager::OnInterstitialSuccess.Add([&] { ++interstitials; });
    auto dummy = std::make_shared<DummyAdPlatform>();
    AdsManager::RewardedVideoAdPlatform() = dummy;
    AdsManager::InterstitialAdPlatform() = dummy;
    EXPECT_TRUE(AdsManager::IsRewardedAdReady());
    AdsManager::ShowRewardedAd("market");
    AdsManager::ShowInterstitialAd();
    EXPECT_EQ(videos, 1);
    EXPECT_EQ(interstitials, 1);
}

// Each accepted mode replaces the current service with a new sandbox. An unknown word is refused
// with false and leaves the service installed by the last good mode in place, which the pointer
// comparison at the end checks.
TEST_F(AdsManagerTest, TheAdsOptionInstallsASandboxOfThatFill) {
    using platform::ads::AdFill;
    using platform::ads::SandboxAdService;
    for (auto [mode, fill] : {std::pair{"none", AdFill::None}, std::pair{"fill", AdFill::Fill},
                              std::pair{"fail", AdFill::Fail}}) {
        ASSERT_TRUE(ConfigureSandboxAds(mode));
        auto sandbox = std::dynamic_pointer_cast<SandboxAdService>(platform::ads::AdService::Current());
        ASSERT_TRUE(sandbox);
        EXPECT_EQ(sandbox->Settings().fill, fill);
    }
    auto before = platform::ads::AdService::Current();
    EXPECT_FALSE(ConfigureSandboxAds("lots"));
    EXPECT_EQ(platform::ads::AdService::Current(), before);
}

// The sandbox service, counting the interstitial calls the game makes of it.
struct CountingSandbox : platform::ads::SandboxAdService {
    using SandboxAdService::SandboxAdService;
    // Calls are counted before they are passed on, so a load that finds no ad or a show with
    // nothing loaded counts too.
    int loads = 0, shows = 0;
    void LoadInterstitial() override {
        ++loads;
        SandboxAdService::LoadInterstitial();
    }
    void ShowInterstitial() override {
        ++shows;
        SandboxAdService::ShowInterstitial();
    }
};

// The facade started as start-up starts it, over a sandbox service on the manual clock.
class AdsFlowTest : public AdsManagerTest {
protected:
    std::unique_ptr<engine::Engine> engine_;
    std::shared_ptr<CountingSandbox> service;
    int paid = 0, cancelled = 0, interstitials = 0;

    // Order matters: the service must be current and the engine must exist before Init, which sets
    // up the roles over them. The fill is fixed here for the whole test, since the settings are
    // handed over when the service is built.
    void Start(platform::ads::AdFill fill) {
        platform::ads::SandboxAdSettings s;
        s.fill = fill;
        service = std::make_shared<CountingSandbox>(s);
        platform::ads::AdService::SetCurrent(service);
        engine_ = std::make_unique<engine::Engine>(enginetest::ManualOptions());
        AdsManager::Init();
        engine_->Step(0);
        subs += AdsManager::OnRewardedVideoSuccess.Add([this] { ++paid; });
        subs += AdsManager::OnRewardedVideoCancel.Add([this] { ++cancelled; });
        subs += AdsManager::OnInterstitialSuccess.Add([this] { ++interstitials; });
    }
    void TearDown() override {
        // The engine goes first, while the service its objects use is still the current one; the
        // base teardown then clears that service.
        engine_.reset();
        AdsManagerTest::TearDown();
    }
    void Run(double s) { engine_->RunFor(s, 0.1); }
    // Gives up after 20 seconds of manual time and returns false, so callers assert on it before
    // asking for a video.
    bool WaitForVideo() { return engine_->RunUntil([] { return AdsManager::IsRewardedAdReady(); }, 20, 0.1); }
    // Closes the ad after the given time, whether or not the reward was reached. The extra 0.3
    // seconds let the close be reported back to the game before the caller checks its counts.
    void Watch(double seconds) {
        AdsManager::ShowRewardedAd("free_golds");
        Run(seconds);
        service->CloseAd();
        Run(0.3);
    }
};

TEST_F(AdsFlowTest, InitPutsOneMediationPlatformInEveryRoleWithConsentAndTheKey) {
    Start(platform::ads::AdFill::Fill);
    ASSERT_TRUE(AdsManager::BannerAdPlatform());
    EXPECT_EQ(AdsManager::BannerAdPlatform(), AdsManager::RewardedVideoAdPlatform());
    EXPECT_EQ(AdsManager::RewardedVideoAdPlatform(), AdsManager::InterstitialAdPlatform());
    EXPECT_TRUE(dynamic_cast<IronSourceMediationAdPlatform*>(AdsManager::BannerAdPlatform().get()));
    EXPECT_TRUE(service->Consent());
    EXPECT_TRUE(service->TracksNetworkState());
    // Initialising the service takes time on the manual clock, so it is checked only after a
    // second has run. The last check makes sure that the app key is not written to any captured
    // line.
    Run(1);
    EXPECT_TRUE(service->IsInitialized());
    EXPECT_TRUE(AdsManager::Instance());
    for (const auto& l : lines) EXPECT_EQ(l.find(IronSourceMediationAdPlatform::IronSourceAppKey), std::string::npos) << l;
}

// A reward report only sets a flag, and the payment happens at the close if that flag is set.
// Closing early therefore pays nothing, and it does not count as a cancel either: cancelled is
// still 0 at the end.
TEST_F(AdsFlowTest, OnlyAVideoWhoseRewardWasReportedPaysAndItPaysOnce) {
    Start(platform::ads::AdFill::Fill);
    ASSERT_TRUE(WaitForVideo());
    Watch(2);  // closed halfway
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(IronSourceMediationAdPlatform::ShouldRewardOnClose());
    EXPECT_FALSE(service->CurrentShow());

    ASSERT_TRUE(WaitForVideo());
    Watch(service->Settings().rewardedSeconds + 0.5);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(IronSourceMediationAdPlatform::ShouldRewardOnClose()) << "left set until the next request";

    // A second watched video, asked for from elsewhere, pays again.
    ASSERT_TRUE(WaitForVideo());
    AdsManager::ShowRewardedAd("market");
    // The new request clears the flag left by the previous video. Without that, closing this one
    // early would pay for a reward that was earned before.
    EXPECT_FALSE(IronSourceMediationAdPlatform::ShouldRewardOnClose());
    Run(service->Settings().rewardedSeconds + 0.5);
    service->CloseAd();
    Run(0.3);
    EXPECT_EQ(paid, 2);
    EXPECT_EQ(cancelled, 0);
}

// With this fill a video does become ready, and the failure comes only when it is shown. The
// cancel event is then the game's only sign that the request is over.
TEST_F(AdsFlowTest, AVideoThatFailsToShowPaysNothingAndCancels) {
    Start(platform::ads::AdFill::Fail);
    ASSERT_TRUE(WaitForVideo());
    AdsManager::ShowRewardedAd("free_golds");
    Run(0.3);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(service->CurrentShow()) << "nothing is on screen";
}

TEST_F(AdsFlowTest, WithoutFillNoVideoIsEverReadyAndInterstitialLoadsFail) {
    Start(platform::ads::AdFill::None);
    // Longer than the 20 seconds WaitForVideo allows, so a video that was merely slow would have
    // turned up by now.
    Run(30);
    EXPECT_FALSE(AdsManager::IsRewardedAdReady());
    GameSettings::Get().InterstitialAdsShowInterval = 1;
    AdsManager::RequestAdMobInterstitialIfNeeded();
    Run(5);
    EXPECT_EQ(service->loads, 1);
    EXPECT_FALSE(service->IsInterstitialReady());
    AdsManager::ShowAdmobInterstitialIfPossible();
    Run(0.3);
    EXPECT_EQ(service->shows, 1) << "a show is asked for even without a loaded ad";
    EXPECT_FALSE(service->CurrentShow());
    EXPECT_EQ(interstitials, 0);
    // The counter restarts although no ad appeared: a failed show uses up its turn, and the next
    // one comes a full interval later.
    EXPECT_EQ(AdsManager::InterstitialAdShowCounter(), 0);
}

TEST_F(AdsFlowTest, AShownInterstitialRaisesItsSuccess) {
    Start(platform::ads::AdFill::Fill);
    Run(1);
    GameSettings::Get().InterstitialAdsShowInterval = 2;
    // Called before any request to stand for the end of the first match: the counter goes from 0
    // to 1, which makes the request on the next line due. The four seconds after that leave time
    // for the load to finish.
    AdsManager::ShowAdmobInterstitialIfPossible();
    AdsManager::RequestAdMobInterstitialIfNeeded();
    Run(4);
    EXPECT_EQ(service->loads, 1);
    EXPECT_TRUE(AdsManager::InterstitialAdPlatform()->IsInterstitialAdReady());
    AdsManager::ShowAdmobInterstitialIfPossible();
    Run(0.3);
    // Success is raised when the ad is shown, not when it is closed, so it is already counted
    // while the ad is still on screen.
    EXPECT_EQ(interstitials, 1);
    ASSERT_TRUE(service->CurrentShow());
    EXPECT_FALSE(AdsManager::InterstitialAdPlatform()->IsInterstitialAdReady()) << "a shown ad is used up";
    service->CloseAd();
    Run(0.3);
    EXPECT_FALSE(service->CurrentShow());
    EXPECT_EQ(interstitials, 1) << "the close pays no second success";
}

// The pause comes right after the start, before the service has initialised. One running second is
// enough for that elsewhere, so ten paused seconds without it show that its clock stands still.
// The video at the end shows that start-up carries on after the resume.
TEST_F(AdsFlowTest, GoingToTheBackgroundPausesTheServiceUntilTheGameIsBack) {
    Start(platform::ads::AdFill::Fill);
    // The front end raises the engine's pause event for the window system's own events.
    engine_->OnApplicationPause(true);
    Run(0.2);
    EXPECT_TRUE(service->IsPaused());
    Run(10);
    EXPECT_FALSE(service->IsInitialized()) << "no time passes for the service while paused";
    engine_->OnApplicationPause(false);
    Run(0.2);
    EXPECT_FALSE(service->IsPaused());
    EXPECT_TRUE(WaitForVideo());
}

// What the network's interstitials were asked and what they reported.
struct InterstitialCounts {
    // Kept by the fixture and passed by reference, so the numbers do not depend on how long the
    // manager keeps an interstitial.
    int created = 0, loads = 0, shows = 0, opened = 0, closed = 0;
};

struct CountingInterstitial : platform::ads::SandboxNetworkInterstitial {
    CountingInterstitial(const std::string& unit, InterstitialCounts& counts)
        : SandboxNetworkInterstitial(unit), counts(counts) {}
    InterstitialCounts& counts;
    void LoadAd(const platform::ads::AdRequest& request) override {
        ++counts.loads;
        SandboxNetworkInterstitial::LoadAd(request);
    }
    void Show() override {
        ++counts.shows;
        SandboxNetworkInterstitial::Show();
    }
    // Counts the callbacks as they reach whatever handlers the manager attached.
    void Update(double dt) override {
        // The handlers are wrapped for the length of one base Update and put back afterwards. If
        // the wrappers stayed, each tick would wrap the previous ones and one event would be
        // counted many times. Capturing the locals by reference works because the wrappers are
        // gone before the function returns.
        auto opening = OnAdOpening;
        auto closed = OnAdClosed;
        OnAdOpening = [&] {
            ++counts.opened;
            if (opening) opening();
        };
        OnAdClosed = [&] {
            ++counts.closed;
            if (closed) closed();
        };
        SandboxNetworkInterstitial::Update(dt);
        OnAdOpening = opening;
        OnAdClosed = closed;
    }
};

class AdmobAdsManagerTest : public AdsManagerTest {
protected:
    InterstitialCounts counts;
    void SetUp() override {
        AdsManagerTest::SetUp();
        // The factory captures this fixture, so TearDown has to unset it before the fixture is
        // destroyed.
        platform::ads::NetworkInterstitial::SetFactory([this](const std::string& unit) {
            ++counts.created;
            return std::make_unique<CountingInterstitial>(unit, counts);
        });
    }
    void TearDown() override {
        platform::ads::NetworkInterstitial::SetFactory(nullptr);
        AdsManagerTest::TearDown();
    }
};

TEST_F(AdmobAdsManagerTest, RequestsWhenTheNextMatchIsDueAndShowsALoadedInterstitial) {
    engine::Engine e(enginetest::ManualOptions());
    auto& manager = e.CreateObject("AdmobAdsManager").AddComponent<AdmobAdsManager>();
    e.Step(0);
    EXPECT_FALSE(manager.RemovedAds());
    manager.RemoveAds();
    EXPECT_TRUE(manager.RemovedAds());
    EXPECT_TRUE(Tovaro::Storage::BoolStorageItem("remove_ads").Get());

    AdmobAdsManager::RequestAdMobInterstitialIfNeeded();
    EXPECT_FALSE(AdmobAdsManager::interstitial()) << "the first match shows nothing";
    EXPECT_EQ(counts.created, 0);
    AdmobAdsManager::ShowAdmobInterstitialIfPossible();
    EXPECT_EQ(AdmobAdsManager::AdShowCounter(), 1);

    // The first request creates the interstitial and starts a load; the second finds it not loaded
    // yet and calls load on the same object. Hence one creation but two loads.
    AdmobAdsManager::RequestAdMobInterstitialIfNeeded();
    AdmobAdsManager::RequestAdMobInterstitialIfNeeded();
    EXPECT_EQ(counts.created, 1) << "one interstitial serves every request";
    EXPECT_EQ(counts.loads, 2);
    e.RunFor(4, 0.1);
    ASSERT_TRUE(AdmobAdsManager::interstitial() && AdmobAdsManager::interstitial()->IsLoaded());
    EXPECT_TRUE(AdmobAdsManager::interstitial()->OnAdOpening && AdmobAdsManager::interstitial()->OnAdClosed);
    AdmobAdsManager::ShowAdmobInterstitialIfPossible();
    EXPECT_EQ(counts.shows, 1);
    EXPECT_FALSE(AdmobAdsManager::interstitial()->IsLoaded()) << "the shown ad is used up";
    EXPECT_EQ(AdmobAdsManager::AdShowCounter(), 0);
    // Nobody closes the ad here: within these five seconds the sandbox interstitial reports both
    // its opening and its closing by itself.
    e.RunFor(5, 0.1);
    EXPECT_EQ(counts.opened, 1);
    EXPECT_EQ(counts.closed, 1);
}

}  // namespace
