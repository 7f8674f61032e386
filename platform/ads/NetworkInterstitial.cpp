/*
 * Makes interstitials from the installed factory or the sandbox, where LoadAd and Show only start
 * countdowns that Update runs down and answers.
 */
#include "platform/ads/NetworkInterstitial.h"

namespace platform::ads {
namespace {

NetworkInterstitial::Factory& FactorySlot() {
    static NetworkInterstitial::Factory factory;
    return factory;
}

}  // namespace

std::unique_ptr<NetworkInterstitial> NetworkInterstitial::Create(const std::string& adUnitId) {
    if (auto& f = FactorySlot()) return f(adUnitId);
    return std::make_unique<SandboxNetworkInterstitial>(adUnitId);
}

void NetworkInterstitial::SetFactory(Factory factory) { FactorySlot() = std::move(factory); }

SandboxNetworkInterstitial::SandboxNetworkInterstitial(std::string adUnitId, SandboxAdSettings settings)
    : adUnitId_(std::move(adUnitId)), settings_(settings) {}

void SandboxNetworkInterstitial::LoadAd(const AdRequest&) {
    // Ignored while a load runs or an ad waits, but accepted while one is showing.
    if (loading_ < 0 && !loaded_) loading_ = settings_.loadDelay;
}

void SandboxNetworkInterstitial::Show() {
    if (!loaded_ || showing_ >= 0) return;
    // Showing uses up the ad, so the next Show needs another load.
    loaded_ = false;
    showing_ = settings_.interstitialSeconds;
    opened_ = false;
}

void SandboxNetworkInterstitial::Update(double dt) {
    if (showing_ >= 0) {
        // Opening is reported on the frame after Show, closing once the ad has run.
        if (!opened_) {
            // This frame takes no time off: 1 second at dt 0.5 opens, drops to 0.5, then closes on
            // the third Update.
            opened_ = true;
            if (OnAdOpening) OnAdOpening();
        } else if ((showing_ -= dt) <= 0) {
            // Idle again before the callback, so its handler may call LoadAd; that load's
            // countdown already loses this dt below.
            showing_ = -1;
            if (OnAdClosed) OnAdClosed();
        }
    }
    if (loading_ >= 0 && (loading_ -= dt) <= 0) {
        loading_ = -1;
        if (settings_.fill == AdFill::None) {
            if (OnAdFailedToLoad) OnAdFailedToLoad("No fill");
        } else {
            loaded_ = true;
        }
    }
}

}  // namespace platform::ads
