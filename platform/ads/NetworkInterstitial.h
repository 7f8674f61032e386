#pragma once
// One interstitial of the ad network's own SDK, for an ad unit: built from an (empty)
// request, loaded, shown, with its load-failed, opening and closed callbacks. Answers
// arrive from Update, never inside the call that caused them. The sandbox version
// follows the same fill setting as the mediation sandbox.
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/SandboxAdService.h"

namespace platform::ads {

struct AdRequest {};

class NetworkInterstitial {
public:
    virtual ~NetworkInterstitial() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Update(double dt) { (void)dt; }

    std::function<void(const std::string& message)> OnAdFailedToLoad;
    std::function<void()> OnAdOpening;
    std::function<void()> OnAdClosed;

    // The SDK's constructor; the sandbox's unless a real network was installed.
    using Factory = std::function<std::unique_ptr<NetworkInterstitial>(const std::string& adUnitId)>;
    static std::unique_ptr<NetworkInterstitial> Create(const std::string& adUnitId);
    static void SetFactory(Factory factory);
};

class SandboxNetworkInterstitial : public NetworkInterstitial {
public:
    explicit SandboxNetworkInterstitial(std::string adUnitId, SandboxAdSettings settings = {});
    void LoadAd(const AdRequest& request) override;
    bool IsLoaded() const override { return loaded_; }
    void Show() override;
    void Update(double dt) override;
    const std::string& AdUnitId() const { return adUnitId_; }

private:
    std::string adUnitId_;
    SandboxAdSettings settings_;
    double loading_ = -1;  // seconds until the load answers; negative when idle
    double showing_ = -1;  // seconds until the shown ad closes
    bool loaded_ = false;
    bool opened_ = false;
};

}  // namespace platform::ads
