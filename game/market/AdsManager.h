#pragma once
// The one way into advertising: three roles filled by ad platforms, the rule that shows
// an interstitial every few finished matches, and rewarded videos whose reward is paid
// by whoever listens to OnRewardedVideoSuccess. The static part is the facade; the scene
// object (made by Init) logs the success events, carries the ad overlay and receives the
// application's pause and resume.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "game/market/AdPlatform.h"

class AdsManager : public engine::Component {
public:
    static inline engine::Event<> OnInterstitialSuccess;
    static inline engine::Event<> OnRewardedVideoSuccess;
    static inline engine::Event<> OnRewardedVideoCancel;

    static inline std::shared_ptr<AdPlatform> BannerAdPlatform;
    static inline std::shared_ptr<AdPlatform> RewardedVideoAdPlatform;
    static inline std::shared_ptr<AdPlatform> InterstitialAdPlatform;

    // Finished matches since the last interstitial; memory only, 0 on every launch.
    static inline int InterstitialAdShowCounter = 0;
    static inline std::string RewardedAdCause;

    static inline engine::Handle<AdsManager> Instance;

    // Creates the mediation platform in all three roles and initialises each distinct
    // one once; also makes the facade's scene object when an engine runs.
    static void Init();
    // Initialises the roles as they are filled now (Init, or tests that fill them).
    static void InitPlatforms();
    static void RequestAdMobInterstitialIfNeeded();
    static void ShowAdmobInterstitialIfPossible();
    static void ShowInterstitialAd();
    static void ShowRewardedAd(std::string_view cause);
    static bool IsRewardedAdReady();

    void OnApplicationPause(bool isPaused);

    // Empties the roles, the counter and the events (tests, a new engine).
    static void ResetForTesting();

protected:
    void Awake() override;
    void OnDestroy() override;
};
