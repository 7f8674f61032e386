#pragma once
// The ad service of this machine: behaves like the mediation service (initialisation,
// videos and interstitials that become ready after a load delay, shows that open, count
// down and close, rewards, failures and no fill) without any network. Whoever presents
// ads (the game's full-screen overlay) reads the running show and closes it. Time moves
// only through Update; answers queued while it runs wait for the next call.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdService.h"

namespace platform::ads {

// How the sandbox answers: normal fill, no fill at all, or ads that load but fail to show.
enum class AdFill { Fill, None, Fail };

struct SandboxAdSettings {
    AdFill fill = AdFill::Fill;
    double initDelay = 0.5;
    double loadDelay = 3.0;
    double noFillRetryDelay = 10.0;  // a rewarded video without fill is asked for again
    double rewardedSeconds = 5.0;    // the video's length; closing earlier forfeits the reward
    double interstitialSeconds = 3.0;

    // "none", "fill" or "fail" (the --ads flag); none for anything else.
    static std::optional<AdFill> ParseFill(std::string_view text);
};

class SandboxAdService : public AdService {
public:
    explicit SandboxAdService(SandboxAdSettings settings = {});

    void ShouldTrackNetworkState(bool track) override { trackNetwork_ = track; }
    void SetConsent(bool consent) override { consent_ = consent; }
    void Init(std::string_view appKey, std::span<const AdUnit> units) override;
    bool IsRewardedVideoAvailable() const override { return rewardedAvailable_; }
    void ShowRewardedVideo() override;
    bool IsInterstitialReady() const override { return interstitialReady_; }
    void LoadInterstitial() override;
    void ShowInterstitial() override;
    void OnApplicationPause(bool isPaused) override { paused_ = isPaused; }
    void Update(double dt) override;

    // The ad on screen now, for the presenter.
    struct Show {
        AdUnit unit = AdUnit::RewardedVideo;
        double remaining = 0;  // seconds until the video has been watched to its end
        bool completed = false;
    };
    const std::optional<Show>& CurrentShow() const { return show_; }
    // The close button of the presented ad.
    void CloseAd();

    bool IsInitialized() const { return initialized_; }
    bool Consent() const { return consent_; }
    bool TracksNetworkState() const { return trackNetwork_; }
    bool IsPaused() const { return paused_; }
    const SandboxAdSettings& Settings() const { return settings_; }

    // Installs a fresh sandbox with this fill as the current service (the --ads flag).
    static void UseFill(AdFill fill);
    // The key has the service's form: eight hexadecimal digits.
    static bool IsValidAppKey(std::string_view key);

private:
    void At(double delay, std::function<void()> action);
    void Emit(std::function<void()> action) { At(0, std::move(action)); }
    void LoadRewarded(double delay);

    SandboxAdSettings settings_;
    double now_ = 0;
    struct Pending {
        double at;
        std::function<void()> action;
    };
    std::vector<Pending> pending_;
    std::optional<Show> show_;
    bool trackNetwork_ = false;
    bool consent_ = false;
    bool initialized_ = false;
    bool rewardedUnit_ = false;
    bool interstitialUnit_ = false;
    bool rewardedAvailable_ = false;
    bool rewardedLoading_ = false;
    bool interstitialReady_ = false;
    bool interstitialLoading_ = false;
    bool paused_ = false;
};

}  // namespace platform::ads
