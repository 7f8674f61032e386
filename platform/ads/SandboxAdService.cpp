/*
 * Plays ads against a clock that moves only in Update: each answer goes into one queue with a due
 * time, and Update raises the event once that time has come. After Init, rewarded videos load by
 * themselves and load again after each close, while an interstitial loads only when asked for.
 * Both kinds share the single show_ slot, so one ad at a time can be on screen, and it holds the
 * slot until CloseAd.
 */
#include "platform/ads/SandboxAdService.h"

#include <algorithm>
#include <cctype>

#include "platform/Log.h"

namespace platform::ads {
namespace {

// The mediation service's own codes for the cases the sandbox plays through.
const AdError kNotInitialized{508, "the service is not initialised"};
// 509 covers both a load without fill and a show with nothing loaded; only the text tells them
// apart.
const AdError kNoFill{509, "No Fill"};
const AdError kNoAdsToShow{509, "Show Fail: No ads to show"};
const AdError kShowing{510, "Show Fail: an ad is already showing"};
const AdError kPlaybackFailed{520, "Show Fail: the ad could not be played"};

}  // namespace

// The match is exact and case-sensitive: "Fill" gives no value.
std::optional<AdFill> SandboxAdSettings::ParseFill(std::string_view text) {
    if (text == "fill") return AdFill::Fill;
    if (text == "none") return AdFill::None;
    if (text == "fail") return AdFill::Fail;
    return std::nullopt;
}

SandboxAdService::SandboxAdService(SandboxAdSettings settings) : settings_(settings) {}

bool SandboxAdService::IsValidAppKey(std::string_view key) {
    // The cast matters because isxdigit is undefined for negative values, which a plain char above
    // 127 can have.
    return key.size() == 8 &&
           std::all_of(key.begin(), key.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Only the fill differs from the default settings. The new service starts uninitialised with
// nothing loaded, so Init has to be called on it.
void SandboxAdService::UseFill(AdFill fill) {
    SandboxAdSettings settings;
    settings.fill = fill;
    SetCurrent(std::make_shared<SandboxAdService>(settings));
}

// Stores an absolute time: at now_ 2.0 a delay of 3.0 is due at 5.0. A negative delay counts as
// zero, which is due at once but still waits for Update to run it.
void SandboxAdService::At(double delay, std::function<void()> action) {
    pending_.push_back({now_ + std::max(0.0, delay), std::move(action)});
}

void SandboxAdService::Init(std::string_view appKey, std::span<const AdUnit> units) {
    if (initialized_) return;
    // The key itself is a build setting and stays out of the log.
    if (!IsValidAppKey(appKey)) {
        Log::Error("Ad service: the application key is not valid; ads stay off");
        return;
    }
    for (AdUnit unit : units) {
        if (unit == AdUnit::RewardedVideo) rewardedUnit_ = true;
        if (unit == AdUnit::Interstitial) interstitialUnit_ = true;
    }
    At(settings_.initDelay, [this] {
        initialized_ = true;
        Log::Info("Ad service: initialised (sandbox)");
        // With the default delays the first video is available no sooner than 0.5 + 3.0 = 3.5
        // seconds after Init.
        if (rewardedUnit_) LoadRewarded(settings_.loadDelay);
    });
}

void SandboxAdService::LoadRewarded(double delay) {
    // Keeps one load in flight at most, and none while a video is waiting to be shown.
    if (rewardedLoading_ || rewardedAvailable_) return;
    rewardedLoading_ = true;
    At(delay, [this] {
        // Cleared before the retry below, which would otherwise return at the guard and end the
        // series.
        rewardedLoading_ = false;
        if (settings_.fill == AdFill::None) {
            LoadRewarded(settings_.noFillRetryDelay);
            return;
        }
        rewardedAvailable_ = true;
        if (Events.RewardedVideoAvailabilityChanged) Events.RewardedVideoAvailabilityChanged(true);
    });
}

void SandboxAdService::ShowRewardedVideo() {
    const AdError* error = nullptr;
    // A running show outranks the other errors, and the playback failure comes last because it
    // needs a loaded video.
    if (show_) error = &kShowing;
    else if (!rewardedAvailable_) error = &kNoAdsToShow;
    else if (settings_.fill == AdFill::Fail) error = &kPlaybackFailed;
    if (error) {
        AdError e = *error;
        Emit([this, e] {
            if (Events.RewardedVideoAdShowFailed) Events.RewardedVideoAdShowFailed(e);
        });
        return;
    }
    // State changes at once while the events wait for Update, so a second show call in the same
    // frame already gets the "already showing" error.
    rewardedAvailable_ = false;
    show_ = Show{AdUnit::RewardedVideo, settings_.rewardedSeconds, false};
    Emit([this] {
        if (Events.RewardedVideoAvailabilityChanged) Events.RewardedVideoAvailabilityChanged(false);
        if (Events.RewardedVideoAdOpened) Events.RewardedVideoAdOpened();
        if (Events.RewardedVideoAdStarted) Events.RewardedVideoAdStarted();
    });
}

void SandboxAdService::LoadInterstitial() {
    // No event is raised here: a load in flight will answer by itself, and a ready ad has already
    // been announced.
    if (interstitialReady_ || interstitialLoading_) return;
    if (!initialized_ || !interstitialUnit_) {
        Emit([this] {
            if (Events.InterstitialAdLoadFailed) Events.InterstitialAdLoadFailed(kNotInitialized);
        });
        return;
    }
    interstitialLoading_ = true;
    At(settings_.loadDelay, [this] {
        interstitialLoading_ = false;
        // Unlike a rewarded video, an interstitial without fill is not retried; the caller has to
        // load again.
        if (settings_.fill == AdFill::None) {
            if (Events.InterstitialAdLoadFailed) Events.InterstitialAdLoadFailed(kNoFill);
            return;
        }
        interstitialReady_ = true;
        if (Events.InterstitialAdReady) Events.InterstitialAdReady();
    });
}

void SandboxAdService::ShowInterstitial() {
    const AdError* error = nullptr;
    if (show_) error = &kShowing;
    else if (!interstitialReady_) error = &kNoAdsToShow;
    else if (settings_.fill == AdFill::Fail) error = &kPlaybackFailed;
    if (error) {
        // A loaded ad that failed to play is used up, as with the real service.
        if (error == &kPlaybackFailed) interstitialReady_ = false;
        AdError e = *error;
        Emit([this, e] {
            if (Events.InterstitialAdShowFailed) Events.InterstitialAdShowFailed(e);
        });
        return;
    }
    interstitialReady_ = false;
    show_ = Show{AdUnit::Interstitial, settings_.interstitialSeconds, false};
    Emit([this] {
        if (Events.InterstitialAdOpened) Events.InterstitialAdOpened();
        if (Events.InterstitialAdShowSucceeded) Events.InterstitialAdShowSucceeded();
    });
}

void SandboxAdService::CloseAd() {
    if (!show_) return;
    // Copied first, since show_ is empty after the reset. Closing before completion also ends the
    // countdown in Update, so no reward is raised.
    const AdUnit unit = show_->unit;
    show_.reset();
    if (unit == AdUnit::RewardedVideo) {
        Emit([this] {
            if (Events.RewardedVideoAdClosed) Events.RewardedVideoAdClosed();
        });
        LoadRewarded(settings_.loadDelay);
    } else {
        Emit([this] {
            if (Events.InterstitialAdClosed) Events.InterstitialAdClosed();
        });
    }
}

void SandboxAdService::Update(double dt) {
    // While paused, neither the countdown nor the queued answers move.
    if (paused_ || dt <= 0) return;
    now_ += dt;
    if (show_ && !show_->completed) {
        // Clamped at zero: a 5 second video with steps of 2 goes 3, 1, 0. The completed flag makes
        // the end count once, though the show stays until CloseAd.
        show_->remaining = std::max(0.0, show_->remaining - dt);
        if (show_->remaining <= 0) {
            show_->completed = true;
            if (show_->unit == AdUnit::RewardedVideo) {
                // Queued before the queue is split below and due at the current time, so the
                // reward goes out in this same Update, after any opening events still waiting.
                Emit([this] {
                    if (Events.RewardedVideoAdEnded) Events.RewardedVideoAdEnded();
                    if (Events.RewardedVideoAdRewarded)
                        Events.RewardedVideoAdRewarded(AdPlacement{"DefaultRewardedVideo", "Virtual Item", 1});
                });
            }
        }
    }
    // Only what was due before this call runs now; what it queues waits for the next.
    std::vector<Pending> due;
    // Entries not yet due move to the front and the due ones keep the order they were queued in.
    // They are moved out before running because an action may add to pending_, which would
    // invalidate iterators into it.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [this](const Pending& p) { return p.at > now_; });
    std::move(split, pending_.end(), std::back_inserter(due));
    pending_.erase(split, pending_.end());
    for (auto& p : due) p.action();
}

}  // namespace platform::ads
