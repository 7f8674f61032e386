/*
 * Static calls reach the ad platforms through the roles in AdsState. Init fills the roles,
 * initialises them and then makes the scene object, which passes pauses on to the platforms. For
 * interstitials, RequestAdMobInterstitialIfNeeded looks one match ahead without counting, while
 * ShowAdmobInterstitialIfPossible counts the match and shows the ad when due, so the request has
 * to come first.
 */
#include "game/market/AdsManager.h"

#include "engine/Engine.h"
#include "game/market/AdsOverlay.h"
#include "game/market/IronSourceMediationAdPlatform.h"
#include "game/shell/GameSettings.h"
#include "game/shell/KeepAlive.h"
#include "platform/Log.h"

using platform::Log;

AdsState& AdsState::Get() { return engine::RunService<AdsState>(); }

void AdsManager::Init() {
    Log::Info("AdsManager.Init");
    auto platform = std::make_shared<IronSourceMediationAdPlatform>();
    AdsState& s = AdsState::Get();
    s.BannerAdPlatform = platform;
    s.RewardedVideoAdPlatform = platform;
    s.InterstitialAdPlatform = platform;
    InitPlatforms();
    // Awake stores the object in Instance, so a repeated Init replaces the platforms but does not
    // build a second object and overlay.
    if (engine::Engine* e = engine::Engine::Current(); e && !s.Instance) {
        auto& object = e->CreateObject("AdsManager");
        object.AddComponent<KeepAlive>();
        object.AddComponent<AdsManager>();
        AdsOverlay::Build(object);
    }
}

void AdsManager::InitPlatforms() {
    AdsState& s = AdsState::Get();
    if (s.BannerAdPlatform) s.BannerAdPlatform->Init();
    // Compares the pointers, not the types: with Init's single platform in all three roles, only
    // the banner's call above goes through.
    if (s.RewardedVideoAdPlatform && s.RewardedVideoAdPlatform != s.BannerAdPlatform) s.RewardedVideoAdPlatform->Init();
    if (s.InterstitialAdPlatform && s.InterstitialAdPlatform != s.RewardedVideoAdPlatform)
        s.InterstitialAdPlatform->Init();
}

void AdsManager::RequestAdMobInterstitialIfNeeded() {
    AdsState& s = AdsState::Get();
    const int interval = GameSettings::Get().InterstitialAdsShowInterval;
    // With an interval of 4, counts 0 to 2 return here and count 3 loads. The readiness check
    // below avoids loading over an ad that is already waiting.
    if (s.InterstitialAdShowCounter + 1 < interval) return;
    Log::Info("LoadInterstitial: AdShowCounter={}, InterstitialAdsShowInterval={}", s.InterstitialAdShowCounter,
              interval);
    if (s.InterstitialAdPlatform && !s.InterstitialAdPlatform->IsInterstitialAdReady())
        s.InterstitialAdPlatform->LoadInterstitialAd();
}

void AdsManager::ShowAdmobInterstitialIfPossible() {
    int& counter = InterstitialAdShowCounter();
    ++counter;
    if (counter >= GameSettings::Get().InterstitialAdsShowInterval) {
        // The count restarts whether or not an ad then appears, so a missed one is not retried at
        // the next match.
        counter = 0;
        ShowInterstitialAd();
    }
}

void AdsManager::ShowInterstitialAd() {
    if (auto& platform = InterstitialAdPlatform()) platform->ShowInterstitialAd();
}

void AdsManager::ShowRewardedAd(std::string_view cause) {
    Log::Info("ShowRewardedAd {}", cause);
    // Stored before the show starts, so a listener can read it even if the platform reports back
    // during the call. It is copied because the caller's view may not outlive the video.
    RewardedAdCause() = std::string(cause);
    if (auto& platform = RewardedVideoAdPlatform()) platform->ShowRewardedAd();
}

bool AdsManager::IsRewardedAdReady() {
    auto& platform = RewardedVideoAdPlatform();
    return platform && platform->IsRewardedAdReady();
}

void AdsManager::OnApplicationPause(bool isPaused) {
    AdsState& s = AdsState::Get();
    if (s.RewardedVideoAdPlatform) s.RewardedVideoAdPlatform->OnApplicationPause(isPaused);
    if (s.BannerAdPlatform) s.BannerAdPlatform->OnApplicationPause(isPaused);
}

void AdsManager::Awake() {
    GetEngine().GetServices().Get<AdsState>().Instance = engine::Handle<AdsManager>(this);
    GetEngine().OnApplicationPause.Add([this](bool paused) { OnApplicationPause(paused); }, *this);
    OnRewardedVideoSuccess.Add([] { Log::Info("OnRewardedVideoSuccess"); }, *this);
    OnInterstitialSuccess.Add([] { Log::Info("OnInterstitialSuccess"); }, *this);
}

void AdsManager::OnDestroy() {
    // The state may already be gone when the engine itself is going.
    if (AdsState* s = engine::FindRunService<AdsState>(); s && s->Instance.Get() == this) s->Instance.Reset();
}
