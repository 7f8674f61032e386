#pragma once
// The start-up driver of the intro scene: fetches the global settings (retrying, then
// asking the player), defines the catalogue and the in-app products, starts the ads and
// the social network, makes the persistent objects, logs the device in, loads a first
// run's saved status and loads the main scene beside the intro. It stays for the whole
// run afterwards, for the handlers that follow a social-network login or logout with a
// backend login and the right player's status.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SceneInstance.h"
#include "engine/Task.h"
#include "modules/baas/Error.h"
#include "modules/baas/GlobalSettingsRecords.h"
#include "modules/baas/LoginRecords.h"
#include "modules/social/PlatformType.h"
#include "modules/social/SocialProfile.h"
#include "modules/storage/BoolStorageItem.h"

class GameInitializer : public engine::Component {
public:
    static constexpr engine::SceneInstance<GameInitializer> Instance{};

    int globalSettingsTrials = 0;
    // Failures of the device login since the player last chose to try again.
    int loginTrials = 0;
    int PlayerId_WithFacebook = 0;
    int PlayerId_WithCustomId = 0;
    std::unique_ptr<Tovaro::Storage::BoolStorageItem> FirstRunChecker;
    // Set when the device login is sent; only the push-message module's log reads it.
    bool LoginStarted = false;
    // Templates of the three persistent groups, handed down by the intro.
    std::string PermanentBackground;
    std::string PermanentObjects;
    std::string PermanentDialogs;
    // Start-up's progress for the intro: a step done, and whether a failed request waits
    // for its next try.
    engine::Event<std::string_view> OnStepDone;
    engine::Event<bool> OnRetrying;

    // The step names, in the order they are registered.
    static constexpr std::string_view Steps[] = {"settings",  "login", "load", "permanent_background",
                                                 "permanent_objects", "permanent_dialogs", "inventory",
                                                 "iap",       "ads",   "first_run_load"};
    static constexpr float WatchdogSeconds = 15;
    static constexpr float SettingsRetrySeconds = 1;
    static constexpr float LoginRetrySeconds = 1;
    static constexpr int AvatarDimension = 100;

    // What a tracking-permission answer is called in the log.
    enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

    void InitIOS14();
    void InitAds();
    void initFacebook();
    void InstantiatePermanentDialogs();
    void InstantiatePermanentBackground();
    void InstantiatePermanentObjects();
    void getGlobalSettings();
    engine::Task<> getGlobalSettingsAfterWhile(float delay);
    void retryGetGlobalSettings();
    void OnGetGlobalSettingsResult(const Tovaro::BaaS::GetGlobalSettingsResult& result);
    void InitInventory();
    void InitInventoryOnFinish();
    engine::Task<> loadMainSceneAdditive();
    void LoginWithCustomId();
    void OnLoginWithCustomIdResult(const Tovaro::BaaS::LoginResult& result);
    engine::Task<> LoginAfterWhile(float delay);
    void retryLogin();
    void CheckForFirstRunLoad();
    void OnFirstRunLoadSuccess(int32_t Ver);
    void OnFirstRunLoadError(Tovaro::BaaS::Error error);
    engine::Task<> FirstRunLoadAfterWhile(float delay);
    void OnFacebookLogin(Tovaro::Social::PlatformType Type, const Tovaro::Social::SocialProfile& Profile);
    // After the device login: a social-network session restored from an earlier run is
    // logged in at the backend as a login made now would be, so the player is the social
    // account again and not the device's own.
    void FollowRestoredSocialSession();
    void OnFacebookLoginResult(const Tovaro::BaaS::LoginResult& result);
    void OnFacebookLogOut(Tovaro::Social::PlatformType Type);
    void OnAuthorizationRequestDone(AuthorizationStatus status);

    // The bar is full and the intro is going: the driver moves to the persistent scene,
    // where its login handlers live on, and its watchdog has nothing left to watch.
    void OnStartupEnded();

    // The device identifier as the log shows it: enough to tell devices apart, too
    // little to log in with.
    static std::string LoggedDeviceId();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void StepDone(std::string_view key);
    std::vector<std::string> stepsDone_;
    void LoginWithSocialProfile(const Tovaro::Social::SocialProfile& Profile);
    void RemoveFirstRunHandlers();
    // A failed start-up request: the first failure of a series runs again after delay,
    // the next ones ask the player (AskRetryOrQuit, whose "أعد المحاولة" runs retry).
    void RetryOnceThenAsk(Tovaro::BaaS::Error error, int& trials, engine::Task<> (GameInitializer::*again)(float),
                          float delay, void (GameInitializer::*retry)());
    // The confirmation dialog of a failed start-up request: "أعد المحاولة" runs retry,
    // "الخروج" leaves the game.
    void AskRetryOrQuit(Tovaro::BaaS::Error error, std::function<void()> retry);
    // The intro's "retrying" line, while a failed request waits for its next try.
    void ShowRetrying(bool on);
    engine::TaskHandle firstRunRetry_;
    engine::Task<> Watchdog();
    engine::TaskHandle watchdog_;
    bool socialHandlersAdded_ = false;
    engine::ScopedConnection inventoryDone_;
    engine::ScopedConnection firstRunError_;
    engine::ScopedConnection firstRunSuccess_;
};
