/*
 * Keeps one network interstitial in AdsState, asks for it one match before it is due and shows it
 * when the counter reaches the interval. The static calls need no component; an instance adds the
 * per-frame tick of the ad and the stored remove_ads flag.
 */
#include "game/market/AdmobAdsManager.h"

#include "game/market/AdsBuildSettings.h"
#include "game/shell/GameSettings.h"
#include "platform/Log.h"

using platform::Log;

std::string AdmobAdsManager::AdMob_AndroidAdUnit = QILAA_ADMOB_ANDROID_UNIT;
std::string AdmobAdsManager::AdMob_iOSAdUnit = QILAA_ADMOB_IOS_UNIT;

void AdmobAdsManager::Awake() {
    RemoveAdsStore = std::make_unique<Tovaro::Storage::BoolStorageItem>("remove_ads");
}

// False until Awake has made the store.
bool AdmobAdsManager::RemovedAds() { return RemoveAdsStore && RemoveAdsStore->Get(); }

void AdmobAdsManager::RemoveAds() {
    if (!RemoveAdsStore) return;
    RemoveAdsStore->Set(true);
    RemoveAdsStore->Save();
}

void AdmobAdsManager::Update(float dt) {
    if (auto& ad = interstitial()) ad->Update(dt);
}

void AdmobAdsManager::RequestAdMobInterstitialIfNeeded() {
    // With an interval of 3 the request goes out at a count of 2; the next
    // ShowAdmobInterstitialIfPossible raises it to 3 and shows the ad.
    if (AdShowCounter() + 1 >= GameSettings::Get().InterstitialAdsShowInterval) RequestAdMobInterstitial();
}

void AdmobAdsManager::RequestAdMobInterstitial() {
    Log::Info("RequestAdMobInterstitial");
    AdsState& s = AdsState::Get();
    auto& ad = s.AdmobInterstitial;
    if (!ad) {
        Log::Info("CreateAdmobInterstitial");
        ad = platform::ads::NetworkInterstitial::Create(AdMob_AndroidAdUnit);
        s.AdmobHandlersAttached = false;
    }
    platform::ads::AdRequest request;
    // The flag is reset with each new ad, so the handlers are set once per ad however often it is
    // loaded, and before LoadAd so that a failed load is reported.
    if (!s.AdmobHandlersAttached) {
        ad->OnAdFailedToLoad = [](const std::string& message) {
            Log::Info("OnAdFailedToLoad, message: {}", message);
        };
        ad->OnAdOpening = [] { Log::Info("OnAdOpening"); };
        ad->OnAdClosed = [] { Log::Info("OnAdClosed"); };
        s.AdmobHandlersAttached = true;
    }
    ad->LoadAd(request);
}

void AdmobAdsManager::ShowAdmobInterstitialIfPossible() {
    int& counter = AdShowCounter();
    ++counter;
    if (counter < GameSettings::Get().InterstitialAdsShowInterval) return;
    // Reset before the readiness check: an ad that has not loaded gives up its turn, and the next
    // try comes a full interval later.
    counter = 0;
    Log::Info("ShowAdmobInterstitial is called");
    if (auto& ad = interstitial(); ad && ad->IsLoaded()) {
        Log::Info("interstitial.Show() is called");
        ad->Show();
    }
}
