#pragma once
// The ads' state for one run: the facade's three roles, its interstitial counter, the
// cause of the last rewarded video, its scene object and events, the mediation
// platform's reward flag and the network interstitial of AdmobAdsManager with its own
// counter. A service of the running engine (engine/RunServices.h), so it goes with the
// engine and a fresh engine starts with empty roles and counters at zero.
#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "game/market/AdPlatform.h"
#include "platform/ads/NetworkInterstitial.h"

class AdsManager;

struct AdsState {
    std::shared_ptr<AdPlatform> BannerAdPlatform;
    std::shared_ptr<AdPlatform> RewardedVideoAdPlatform;
    std::shared_ptr<AdPlatform> InterstitialAdPlatform;
    int InterstitialAdShowCounter = 0;
    std::string RewardedAdCause;
    engine::Handle<AdsManager> Instance;

    engine::Event<> OnInterstitialSuccess;
    engine::Event<> OnRewardedVideoSuccess;
    engine::Event<> OnRewardedVideoCancel;

    // Set by the mediation service's reward, read when the video closes.
    bool ShouldRewardOnClose = false;

    // AdmobAdsManager's.
    std::unique_ptr<platform::ads::NetworkInterstitial> AdmobInterstitial;
    int AdmobShowCounter = 0;
    bool AdmobHandlersAttached = false;

    // The running engine's; made on first use.
    static AdsState& Get();
};
