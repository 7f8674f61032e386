/*
 * Answers each show request within the same call by raising the facade's success event.
 */
#include "game/market/DummyAdPlatform.h"

#include "game/market/AdsManager.h"

void DummyAdPlatform::ShowRewardedAd() { AdsManager::OnRewardedVideoSuccess(); }

void DummyAdPlatform::ShowInterstitialAd() { AdsManager::OnInterstitialSuccess(); }
