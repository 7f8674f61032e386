#pragma once
// The one way into advertising: three roles filled by ad platforms, the rule that shows
// an interstitial every few finished matches, and rewarded videos whose reward is paid
// by whoever listens to OnRewardedVideoSuccess. The static part is the facade over the
// running engine's AdsState; the scene object (made by Init) logs the success events,
// carries the ad overlay and receives the application's pause and resume.
#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/RunServices.h"
#include "game/market/AdPlatform.h"
#include "game/market/AdsState.h"

class AdsManager : public engine::Component {
public:
    static constexpr engine::ServiceEvent<AdsState, &AdsState::OnInterstitialSuccess> OnInterstitialSuccess{};
    static constexpr engine::ServiceEvent<AdsState, &AdsState::OnRewardedVideoSuccess> OnRewardedVideoSuccess{};
    static constexpr engine::ServiceEvent<AdsState, &AdsState::OnRewardedVideoCancel> OnRewardedVideoCancel{};

    static std::shared_ptr<AdPlatform>& BannerAdPlatform() { return AdsState::Get().BannerAdPlatform; }
    static std::shared_ptr<AdPlatform>& RewardedVideoAdPlatform() { return AdsState::Get().RewardedVideoAdPlatform; }
    static std::shared_ptr<AdPlatform>& InterstitialAdPlatform() { return AdsState::Get().InterstitialAdPlatform; }

    // Finished matches since the last interstitial; memory only, 0 on every launch.
    static int& InterstitialAdShowCounter() { return AdsState::Get().InterstitialAdShowCounter; }
    static std::string& RewardedAdCause() { return AdsState::Get().RewardedAdCause; }

    static engine::Handle<AdsManager>& Instance() { return AdsState::Get().Instance; }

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

protected:
    void Awake() override;
    void OnDestroy() override;
};
