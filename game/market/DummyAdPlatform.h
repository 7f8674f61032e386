#pragma once
// A platform without any ad service, for builds without ads: everything is ready at
// once and every show succeeds at once, so a video pays without being watched.
#include "game/market/AdPlatform.h"

class DummyAdPlatform : public AdPlatform {
public:
    void Init() override {}
    void ShowRewardedAd() override;
    bool IsRewardedAdReady() override { return true; }
    bool IsInterstitialAdReady() override { return true; }
    void LoadInterstitialAd() override {}
    void ShowInterstitialAd() override;
};
