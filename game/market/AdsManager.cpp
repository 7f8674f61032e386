#include "game/market/AdsManager.h"

#include "engine/Engine.h"
#include "game/market/AdsOverlay.h"
#include "game/market/IronSourceMediationAdPlatform.h"
#include "game/shell/GameSettings.h"
#include "game/shell/KeepAlive.h"
#include "platform/Log.h"

using platform::Log;

void AdsManager::Init() {
    Log::Info("AdsManager.Init");
    auto platform = std::make_shared<IronSourceMediationAdPlatform>();
    BannerAdPlatform = platform;
    RewardedVideoAdPlatform = platform;
    InterstitialAdPlatform = platform;
    InitPlatforms();
    if (engine::Engine* e = engine::Engine::Current(); e && !Instance) {
        auto& object = e->CreateObject("AdsManager");
        object.AddComponent<KeepAlive>();
        object.AddComponent<AdsManager>();
        AdsOverlay::Build(object);
    }
}

void AdsManager::InitPlatforms() {
    if (BannerAdPlatform) BannerAdPlatform->Init();
    if (RewardedVideoAdPlatform && RewardedVideoAdPlatform != BannerAdPlatform) RewardedVideoAdPlatform->Init();
    if (InterstitialAdPlatform && InterstitialAdPlatform != RewardedVideoAdPlatform) InterstitialAdPlatform->Init();
}

void AdsManager::RequestAdMobInterstitialIfNeeded() {
    const int interval = GameSettings::InterstitialAdsShowInterval;
    if (InterstitialAdShowCounter + 1 < interval) return;
    Log::Info("LoadInterstitial: AdShowCounter={}, InterstitialAdsShowInterval={}",
              InterstitialAdShowCounter, interval);
    if (InterstitialAdPlatform && !InterstitialAdPlatform->IsInterstitialAdReady())
        InterstitialAdPlatform->LoadInterstitialAd();
}

void AdsManager::ShowAdmobInterstitialIfPossible() {
    ++InterstitialAdShowCounter;
    if (InterstitialAdShowCounter >= GameSettings::InterstitialAdsShowInterval) {
        InterstitialAdShowCounter = 0;
        ShowInterstitialAd();
    }
}

void AdsManager::ShowInterstitialAd() {
    if (InterstitialAdPlatform) InterstitialAdPlatform->ShowInterstitialAd();
}

void AdsManager::ShowRewardedAd(std::string_view cause) {
    Log::Info("ShowRewardedAd {}", cause);
    RewardedAdCause = std::string(cause);
    if (RewardedVideoAdPlatform) RewardedVideoAdPlatform->ShowRewardedAd();
}

bool AdsManager::IsRewardedAdReady() { return RewardedVideoAdPlatform && RewardedVideoAdPlatform->IsRewardedAdReady(); }

void AdsManager::OnApplicationPause(bool isPaused) {
    if (RewardedVideoAdPlatform) RewardedVideoAdPlatform->OnApplicationPause(isPaused);
    if (BannerAdPlatform) BannerAdPlatform->OnApplicationPause(isPaused);
}

void AdsManager::Awake() {
    Instance = engine::Handle<AdsManager>(this);
    GetEngine().OnApplicationPause.Add([this](bool paused) { OnApplicationPause(paused); }, *this);
    OnRewardedVideoSuccess.Add([] { Log::Info("OnRewardedVideoSuccess"); }, *this);
    OnInterstitialSuccess.Add([] { Log::Info("OnInterstitialSuccess"); }, *this);
}

void AdsManager::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
}

void AdsManager::ResetForTesting() {
    BannerAdPlatform.reset();
    RewardedVideoAdPlatform.reset();
    InterstitialAdPlatform.reset();
    InterstitialAdShowCounter = 0;
    RewardedAdCause.clear();
    OnInterstitialSuccess.Clear();
    OnRewardedVideoSuccess.Clear();
    OnRewardedVideoCancel.Clear();
    IronSourceMediationAdPlatform::ShouldRewardOnClose = false;
}
