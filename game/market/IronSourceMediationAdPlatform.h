#pragma once
// The platform over the ad-mediation service: fills all three roles of the ads facade,
// logs every service event and turns a rewarded video's reward and close into the
// facade's success event.
#include <memory>
#include <string>

#include "engine/Event.h"
#include "game/market/AdPlatform.h"
#include "game/market/AdsState.h"
#include "platform/ads/AdService.h"

class IronSourceMediationAdPlatform : public AdPlatform {
public:
    // The current service of the platform layer unless one is given.
    IronSourceMediationAdPlatform();
    explicit IronSourceMediationAdPlatform(std::shared_ptr<platform::ads::AdService> service);
    ~IronSourceMediationAdPlatform() override;

    static std::string IronSourceAppKey;
    // Set by the service's reward, read when the video closes; the run's (AdsState).
    static bool& ShouldRewardOnClose() { return AdsState::Get().ShouldRewardOnClose; }

    void Init() override;
    void ShowRewardedAd() override;
    bool IsRewardedAdReady() override;
    bool IsInterstitialAdReady() override;
    void LoadInterstitialAd() override;
    void ShowInterstitialAd() override;
    void OnApplicationPause(bool isPaused) override;

    const std::shared_ptr<platform::ads::AdService>& Service() const { return service_; }

private:
    void Subscribe();
    std::shared_ptr<platform::ads::AdService> service_;
    engine::ScopedConnection pump_;
};
