#pragma once
// One exchangeable source of ads behind the ads facade's roles (banner, rewarded
// video, interstitial).
class AdPlatform {
public:
    virtual ~AdPlatform() = default;
    virtual void Init() = 0;
    virtual void ShowRewardedAd() = 0;
    virtual bool IsRewardedAdReady() = 0;
    virtual bool IsInterstitialAdReady() = 0;
    virtual void LoadInterstitialAd() = 0;
    virtual void ShowInterstitialAd() = 0;
    virtual void OnApplicationPause(bool isPaused) { (void)isPaused; }
};
