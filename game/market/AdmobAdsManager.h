#pragma once
// A second interstitial manager straight over the ad network's SDK, kept beside the
// mediation facade with the same every-few-matches rule and its own counter, and the
// stored "remove_ads" flag. Its interstitial and counter belong to the run (AdsState).
#include <memory>
#include <string>

#include "engine/Component.h"
#include "game/market/AdsState.h"
#include "modules/storage/BoolStorageItem.h"
#include "platform/ads/NetworkInterstitial.h"

class AdmobAdsManager : public engine::Component {
public:
    static std::string AdMob_AndroidAdUnit;
    static std::string AdMob_iOSAdUnit;
    static std::unique_ptr<platform::ads::NetworkInterstitial>& interstitial() { return AdsState::Get().AdmobInterstitial; }
    static int& AdShowCounter() { return AdsState::Get().AdmobShowCounter; }

    std::unique_ptr<Tovaro::Storage::BoolStorageItem> RemoveAdsStore;

    bool RemovedAds();
    void RemoveAds();

    static void RequestAdMobInterstitialIfNeeded();
    static void RequestAdMobInterstitial();
    static void ShowAdmobInterstitialIfPossible();

protected:
    void Awake() override;
    void Update(float dt) override;
};
