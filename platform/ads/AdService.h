#pragma once
// The ad-mediation service as the game sees it: initialisation with an application key
// and the ad unit kinds, rewarded videos and interstitials that load, report readiness
// and show, and the service's events. Every event arrives on the main thread, never from
// inside the call that caused it. This machine has no real service; the sandbox
// (SandboxAdService) stands in for it, and a real build swaps the implementation.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform::ads {

enum class AdUnit { RewardedVideo, Interstitial, Banner };

// What the service reports when something could not be loaded or shown.
struct AdError {
    int code = 0;
    std::string description;
    std::string ToString() const { return "code: " + std::to_string(code) + ", description: " + description; }
};

// The placement a rewarded video was watched in, with the reward it names.
struct AdPlacement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
    std::string ToString() const {
        return "{'placement': " + name + ", 'reward': " + rewardName + " x" + std::to_string(rewardAmount) + "}";
    }
};

// The handlers the game sets; an unset handler is skipped.
struct AdServiceEvents {
    std::function<void()> RewardedVideoAdOpened;
    std::function<void()> RewardedVideoAdClosed;
    std::function<void(bool)> RewardedVideoAvailabilityChanged;
    std::function<void()> RewardedVideoAdStarted;
    std::function<void()> RewardedVideoAdEnded;
    std::function<void(const AdPlacement&)> RewardedVideoAdRewarded;
    std::function<void(const AdError&)> RewardedVideoAdShowFailed;
    std::function<void()> InterstitialAdReady;
    std::function<void(const AdError&)> InterstitialAdLoadFailed;
    std::function<void()> InterstitialAdShowSucceeded;
    std::function<void(const AdError&)> InterstitialAdShowFailed;
    std::function<void()> InterstitialAdClicked;
    std::function<void()> InterstitialAdOpened;
    std::function<void()> InterstitialAdClosed;
};

class AdService {
public:
    virtual ~AdService() = default;

    virtual void ShouldTrackNetworkState(bool track) = 0;
    virtual void SetConsent(bool consent) = 0;
    // A key the service does not accept leaves it uninitialised: nothing ever loads.
    virtual void Init(std::string_view appKey, std::span<const AdUnit> units) = 0;

    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void LoadInterstitial() = 0;
    virtual void ShowInterstitial() = 0;
    virtual void OnApplicationPause(bool isPaused) = 0;
    // Services that keep time of their own (the sandbox) move on by dt seconds; the
    // frame loop calls this once per frame.
    virtual void Update(double dt) { (void)dt; }

    AdServiceEvents Events;

    // The service in use: a sandbox with the default settings unless another was installed.
    static std::shared_ptr<AdService> Current();
    static void SetCurrent(std::shared_ptr<AdService> service);
};

}  // namespace platform::ads
