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

bool AdmobAdsManager::RemovedAds() { return RemoveAdsStore && RemoveAdsStore->Get(); }

void AdmobAdsManager::RemoveAds() {
    if (!RemoveAdsStore) return;
    RemoveAdsStore->Set(true);
    RemoveAdsStore->Save();
}

void AdmobAdsManager::Update(float dt) {
    if (interstitial) interstitial->Update(dt);
}

void AdmobAdsManager::RequestAdMobInterstitialIfNeeded() {
    if (AdShowCounter + 1 >= GameSettings::InterstitialAdsShowInterval) RequestAdMobInterstitial();
}

void AdmobAdsManager::RequestAdMobInterstitial() {
    Log::Info("RequestAdMobInterstitial");
    if (!interstitial) {
        Log::Info("CreateAdmobInterstitial");
        interstitial = platform::ads::NetworkInterstitial::Create(AdMob_AndroidAdUnit);
        handlersAttached_ = false;
    }
    platform::ads::AdRequest request;
    if (!handlersAttached_) {
        interstitial->OnAdFailedToLoad = [](const std::string& message) {
            Log::Info("OnAdFailedToLoad, message: {}", message);
        };
        interstitial->OnAdOpening = [] { Log::Info("OnAdOpening"); };
        interstitial->OnAdClosed = [] { Log::Info("OnAdClosed"); };
        handlersAttached_ = true;
    }
    interstitial->LoadAd(request);
}

void AdmobAdsManager::ShowAdmobInterstitialIfPossible() {
    ++AdShowCounter;
    if (AdShowCounter < GameSettings::InterstitialAdsShowInterval) return;
    AdShowCounter = 0;
    Log::Info("ShowAdmobInterstitial is called");
    if (interstitial && interstitial->IsLoaded()) {
        Log::Info("interstitial.Show() is called");
        interstitial->Show();
    }
}

void AdmobAdsManager::ResetForTesting() {
    interstitial.reset();
    AdShowCounter = 0;
    handlersAttached_ = false;
}
