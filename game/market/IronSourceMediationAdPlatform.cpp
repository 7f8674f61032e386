/*
 * Drives the ad service and passes its answers on to AdsManager. Init has to come first: it starts
 * the service, sets the event handlers and adds the frame hook that advances the service. A show
 * request only asks for the ad; the outcome comes through the handlers, where the run-wide
 * ShouldRewardOnClose flag carries a reward over to the close event. Without a service the
 * requests do nothing and both ready checks answer false.
 */
#include "game/market/IronSourceMediationAdPlatform.h"

#include <array>

#include "engine/Engine.h"
#include "game/market/AdsBuildSettings.h"
#include "game/market/AdsManager.h"
#include "platform/Log.h"

using platform::Log;
using platform::ads::AdError;
using platform::ads::AdPlacement;
using platform::ads::AdUnit;

// Init reads the key when it runs, so a different value has to be assigned before that.
std::string IronSourceMediationAdPlatform::IronSourceAppKey = QILAA_ADS_APP_KEY;

IronSourceMediationAdPlatform::IronSourceMediationAdPlatform()
    : IronSourceMediationAdPlatform(platform::ads::AdService::Current()) {}

IronSourceMediationAdPlatform::IronSourceMediationAdPlatform(std::shared_ptr<platform::ads::AdService> service)
    : service_(std::move(service)) {}

// Members go in reverse order of declaration, so the frame hook's connection is destroyed before
// the service pointer.
IronSourceMediationAdPlatform::~IronSourceMediationAdPlatform() = default;

void IronSourceMediationAdPlatform::Init() {
    if (!service_) return;
    service_->ShouldTrackNetworkState(true);
    service_->SetConsent(true);
    constexpr std::array units{AdUnit::RewardedVideo, AdUnit::Interstitial};
    service_->Init(IronSourceAppKey, units);
    Subscribe();
    // The service keeps its own time; the frame loop moves it on.
    if (engine::Engine* e = engine::Engine::Current()) {
        // The hook holds a weak pointer, so it does not keep the service alive; once the service
        // is gone, lock() gives null and the frame is skipped.
        std::weak_ptr<platform::ads::AdService> service = service_;
        pump_ = e->AddFrameHook([service, e] {
            if (auto s = service.lock()) s->Update(e->Time().unscaledDeltaTime);
        });
    }
}

// Needs a non-null service_, which Init checks before the call. The handlers capture nothing, so
// none of them depends on this object still existing.
void IronSourceMediationAdPlatform::Subscribe() {
    auto& ev = service_->Events;
    ev.RewardedVideoAdOpened = [] { Log::Warning("RewardedVideoAdOpenedEvent"); };
    ev.RewardedVideoAdClosed = [] {
        Log::Warning("RewardedVideoAdClosedEvent");
        // Left set on purpose: the next request clears it.
        if (ShouldRewardOnClose()) AdsManager::OnRewardedVideoSuccess();
    };
    ev.RewardedVideoAvailabilityChanged = [](bool available) {
        Log::Warning("RewardedVideoAvailabilityChangedEvent {}", (available ? "True" : "False"));
    };
    ev.RewardedVideoAdStarted = [] { Log::Warning("RewardedVideoAdStartedEvent"); };
    ev.RewardedVideoAdEnded = [] { Log::Warning("RewardedVideoAdEndedEvent"); };
    ev.RewardedVideoAdRewarded = [](const AdPlacement& placement) {
        Log::Warning("RewardedVideoAdRewardedEvent {}", placement.ToString());
        // Only noted here; the payment waits for the close event.
        ShouldRewardOnClose() = true;
    };
    ev.RewardedVideoAdShowFailed = [](const AdError& error) {
        Log::Warning("RewardedVideoAdShowFailedEvent {}", error.ToString());
        AdsManager::OnRewardedVideoCancel();
    };
    ev.InterstitialAdReady = [] { Log::Warning("InterstitialAdReadyEvent"); };
    ev.InterstitialAdLoadFailed = [](const AdError& error) {
        Log::Warning("InterstitialAdLoadFailedEvent {}", error.ToString());
    };
    ev.InterstitialAdShowSucceeded = [] {
        Log::Warning("InterstitialAdShowSucceededEvent");
        // An interstitial counts as done when its display succeeds, not when it is closed.
        AdsManager::OnInterstitialSuccess();
    };
    ev.InterstitialAdShowFailed = [](const AdError& error) {
        Log::Warning("InterstitialAdShowFailedEvent {}", error.ToString());
    };
    ev.InterstitialAdClicked = [] { Log::Warning("InterstitialAdClickedEvent"); };
    ev.InterstitialAdOpened = [] { Log::Warning("InterstitialAdOpenedEvent"); };
    ev.InterstitialAdClosed = [] { Log::Warning("InterstitialAdClosedEvent"); };
}

void IronSourceMediationAdPlatform::ShowRewardedAd() {
    // Cleared before the show, or a reward left from the previous video would also pay for one
    // closed early.
    ShouldRewardOnClose() = false;
    if (service_) service_->ShowRewardedVideo();
}

bool IronSourceMediationAdPlatform::IsRewardedAdReady() { return service_ && service_->IsRewardedVideoAvailable(); }

bool IronSourceMediationAdPlatform::IsInterstitialAdReady() { return service_ && service_->IsInterstitialReady(); }

void IronSourceMediationAdPlatform::LoadInterstitialAd() {
    if (service_) service_->LoadInterstitial();
}

void IronSourceMediationAdPlatform::ShowInterstitialAd() {
    if (service_) service_->ShowInterstitial();
}

void IronSourceMediationAdPlatform::OnApplicationPause(bool isPaused) {
    if (service_) service_->OnApplicationPause(isPaused);
}
