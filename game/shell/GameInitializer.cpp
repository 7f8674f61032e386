/*
 * Runs the start-up as a chain in which one step's answer starts the next. Start brings up the
 * ads, the social network and the first persistent groups, then requests the global settings.
 * Their arrival starts two branches: the inventory, which leads to the persistent objects and the
 * main scene, and the device login, which leads to the first run's status load and a restored
 * social session. StepDone records what has finished, and the watchdog names what has not. After
 * the login, the social network's login and logout events switch the player and reload the status
 * when the player id differs.
 */
#include "game/shell/GameInitializer.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Completion.h"
#include "engine/Engine.h"
#include "game/market/AdsManager.h"
#include "game/shell/DecimalInt.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/GameSettings.h"
#include "game/shell/MainSceneManager.h"
#include "game/shell/InventoryInitializer.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/DialogsUI.h"
#include "modules/baas/API.h"
#include "modules/social/Facebook.h"
#include "modules/social/IPlatform.h"
#include "modules/social/SocialsManager.h"
#include "modules/storage/Synchronizer.h"
#include "network/Game.h"
#include "platform/DeviceId.h"
#include "platform/Log.h"
#include "platform/social/SocialNetwork.h"


using platform::Log;
using Tovaro::BaaS::API;
using Tovaro::BaaS::Error;
using Tovaro::Social::PlatformType;
using Tovaro::Social::SocialsManager;
using Tovaro::Storage::Synchronizer;

namespace {

std::string ErrorText(Error error) { return std::string(Tovaro::BaaS::ErrorName(error)); }

void PickCorrectFacebookButton() {
    // Does nothing while no main scene manager exists, as can be the case early in the start-up.
    if (auto* main = MainSceneManager::Instance.Get()) main->pickCorrectFacebookButton();
}

const char* AuthorizationName(GameInitializer::AuthorizationStatus status) {
    switch (status) {
        case GameInitializer::AuthorizationStatus::NotDetermined: return "NotDetermined";
        case GameInitializer::AuthorizationStatus::Restricted: return "Restricted";
        case GameInitializer::AuthorizationStatus::Denied: return "Denied";
        case GameInitializer::AuthorizationStatus::Authorized: return "Authorized";
    }
    // Reached just for a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new one is added.
    return "NotDetermined";
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void GameInitializer::Awake() {
    Instance.Set(*this);
    GetEngine().SetRunInBackground(true);
    GetEngine().SetKeepScreenAwake(true);
}

void GameInitializer::Start() {
    // Started first, so its waiting time covers all the steps below.
    watchdog_ = StartTask(Watchdog());
    InitIOS14();
    initFacebook();
    InstantiatePermanentDialogs();
    InstantiatePermanentBackground();
    // Comes last because its answer sets off the rest of the start-up.
    getGlobalSettings();
}

void GameInitializer::OnDestroy() {
    Instance.Clear(*this);
}

void GameInitializer::OnStartupEnded() {
    StopTask(watchdog_);
    // The object has to outlive the scene it was made in: the social login and logout handlers and
    // the player ids they compare live on it.
    GetEngine().DontDestroyOnLoad(Owner());
}

// Reports and nothing more: after the wait it logs each expected step that has not been recorded,
// without repeating any. OnStartupEnded stops it when the start-up ends in time.
engine::Task<> GameInitializer::Watchdog() {
    co_await engine::Wait(WatchdogSeconds);
    for (std::string_view step : Steps)
        if (std::find(stepsDone_.begin(), stepsDone_.end(), step) == stepsDone_.end())
            Log::Warning("{} is not done", step);
}

void GameInitializer::StepDone(std::string_view key) {
    // A key is recorded once, but listeners are told on every call. InitAds, for instance, reports
    // "ads" again if it runs from OnAuthorizationRequestDone after InitIOS14, so listeners must
    // accept repeats.
    if (std::find(stepsDone_.begin(), stepsDone_.end(), key) == stepsDone_.end()) stepsDone_.emplace_back(key);
    OnStepDone.Invoke(key);
}

std::string GameInitializer::LoggedDeviceId() {
    // The identifier is what the device logs in with, so the log keeps only its start.
    const std::string id = platform::DeviceId::Get();
    // An id of six characters or fewer appears whole, and an empty one as just the dots.
    return id.substr(0, 6) + "...";
}

// ---------------------------------------------------------------- ads and social network

void GameInitializer::InitIOS14() {
    // No tracking prompt on this platform: the ads start at once.
    Log::Warning("InitIOS14 {}", LoggedDeviceId());
    InitAds();
    Log::Warning("InitIOS14 {}", LoggedDeviceId());
}

void GameInitializer::OnAuthorizationRequestDone(AuthorizationStatus status) {
    Log::Info("OnAuthorizationRequestDone {}", AuthorizationName(status));
    Log::Warning("InitIOS14 {}", LoggedDeviceId());
    InitAds();
}

void GameInitializer::InitAds() {
    AdsManager::Init();
    StepDone("ads");
}

void GameInitializer::initFacebook() {
    SocialsManager::Initialize();
    Tovaro::Social::Facebook::SetAvatarDimension(AvatarDimension);
}

// ---------------------------------------------------------------- persistent objects

namespace {

// An empty name and a failed instantiation are treated alike: the error is logged and the start-up
// goes on without the group.
void InstantiateGroup(engine::Engine& engine, const std::string& name, std::string_view what) {
    if (name.empty() || !engine.Instantiate(name)) Log::Error("GameInitializer: no template for the {}",
                                                              what);
}

}  // namespace

void GameInitializer::InstantiatePermanentDialogs() {
    InstantiateGroup(GetEngine(), PermanentDialogs, "persistent dialogs");
    StepDone("permanent_dialogs");
}

void GameInitializer::InstantiatePermanentBackground() {
    InstantiateGroup(GetEngine(), PermanentBackground, "persistent background");
    StepDone("permanent_background");
}

// Runs when the inventory has finished and before the main scene is loaded, so that scene can
// count on these objects and on the game manager.
void GameInitializer::InstantiatePermanentObjects() {
    InstantiateGroup(GetEngine(), PermanentObjects, "persistent objects");
    // The game state belongs with the persistent objects and moves itself out of the
    // intro scene when it wakes.
    if (!GameManagerScript::Instance) GetEngine().CreateObject("GameManager").AddComponent<GameManagerScript>();
    StepDone("permanent_objects");
}

// ---------------------------------------------------------------- global settings

void GameInitializer::getGlobalSettings() {
    Tovaro::BaaS::GetGlobalSettingsRequest request;
    for (std::string_view key : GameSettings::GlobalSettingsKeys()) request.Types.emplace_back(key);
    request.GameVersion = GameSettings::Get().ManualGameVersion;
    // The answer may come after this object is destroyed; the handle then yields null and the
    // answer is dropped.
    engine::Handle<GameInitializer> self(this);
    API::GetGlobalSettings(request, [self](const Tovaro::BaaS::GetGlobalSettingsResult& result) {
        if (auto* me = self.Get()) me->OnGetGlobalSettingsResult(result);
    });
}

engine::Task<> GameInitializer::getGlobalSettingsAfterWhile(float delay) {
    co_await engine::Wait(delay);
    getGlobalSettings();
}

void GameInitializer::retryGetGlobalSettings() {
    // A zero count gives the new attempt its own quiet retry before the player is asked again.
    globalSettingsTrials = 0;
    getGlobalSettings();
}

void GameInitializer::OnGetGlobalSettingsResult(const Tovaro::BaaS::GetGlobalSettingsResult& result) {
    if (!result.isError) {
        ShowRetrying(false);
        // The values are applied before the inventory and the login start, so both already work
        // with the server's settings.
        GameSettings::Get().ApplyGlobalSettings(result.Values);
        StepDone("settings");
        InitInventory();
        // The login is sent without checking that the inventory has finished, so the login's
        // handlers must not assume that the persistent objects exist.
        LoginWithCustomId();
        return;
    }
    Log::Info("OnGetGlobalSettingsResult.isError {}, {}", ErrorText(result.Error), result.ErrorParameter);
    RetryOnceThenAsk(result.Error, globalSettingsTrials, &GameInitializer::getGlobalSettingsAfterWhile,
                     SettingsRetrySeconds, &GameInitializer::retryGetGlobalSettings);
}

// Serves settings and login alike, with the caller's own counter passed by reference. At the first
// failure trials is 0, so again runs after delay and trials becomes 1; a second failure finds 1
// and asks the player. The retry chosen in the dialog sets the counter back to 0, which starts the
// same round anew.
void GameInitializer::RetryOnceThenAsk(Error error, int& trials, engine::Task<> (GameInitializer::*again)(float),
                                       float delay, void (GameInitializer::*retry)()) {
    if (trials <= 0) {
        ShowRetrying(true);
        StartTask((this->*again)(delay));
    } else {
        engine::Handle<GameInitializer> self(this);
        AskRetryOrQuit(error, [self, retry] {
            if (auto* me = self.Get()) (me->*retry)();
        });
    }
    ++trials;
}

void GameInitializer::AskRetryOrQuit(Error error, std::function<void()> retry) {
    // The automatic retrying is over at this point, so its sign goes before the dialog takes its
    // place.
    ShowRetrying(false);
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) {
        Log::Error("GameInitializer: no dialogs to offer another try; start-up waits");
        return;
    }
    // A missing connection gets its own title and advice; every other error shares the general
    // server message.
    const bool offline = error == Error::InternetConnection;
    dialogs->GetConfirmDialog()
        .SetTitle(offline ? "فشل في الاتصال" : "خلل")
        .SetText(offline ? "الرجاء التحقق من اتصالك بالانترنت ثم المحاولة مرةً أخرى"
                         : "حدث خلل أثناء جلب البيانات من السيرفر, يمكنك المحاولة مرةً أخرى بعد قليل")
        .SetGreenButtonText("أعد المحاولة")
        .SetRedButtonText("الخروج")
        .GreenButtonOnClick(std::move(retry))
        .RedButtonOnClick([] { SceneLoader::Quit(); })
        .Show();
}

void GameInitializer::ShowRetrying(bool on) { OnRetrying.Invoke(on); }

// ---------------------------------------------------------------- catalogue and main scene

void GameInitializer::InitInventory() {
    // Connected before init is called, so the finish is caught even if it is raised during that
    // call.
    inventoryDone_ = InventoryInitializer::OnFinish.Add([this] { InitInventoryOnFinish(); }, *this);
    InventoryInitializer::init();
}

void GameInitializer::InitInventoryOnFinish() {
    // A later finish of the inventory must not create the persistent objects and load the main
    // scene a second time.
    inventoryDone_.Disconnect();
    StepDone("inventory");
    // Purchases are set up after the catalogue has finished loading and before any main scene
    // object can ask for them.
    InventoryInitializer::initIAP();
    StepDone("iap");
    InstantiatePermanentObjects();
    StartTask(loadMainSceneAdditive());
}

engine::Task<> GameInitializer::loadMainSceneAdditive() {
    const std::string main(SceneLoader::Main);
    // Checked beforehand so that a build without the scene logs its own message, apart from a load
    // that fails.
    if (!GetEngine().Scenes().HasScene(main)) {
        Log::Error("GameInitializer: the scene \"{}\" is not part of this build", main);
        co_return;
    }
    // Loaded additively, so the scene that is running the start-up stays in place; the task waits
    // here and reports the step on success alone.
    engine::Completion loaded = GetEngine().Scenes().LoadSceneAdditive(main);
    co_await loaded;
    if (loaded.Succeeded()) StepDone("load");
    else Log::Error("GameInitializer: loading the scene \"{}\" failed", main);
}

// ---------------------------------------------------------------- device login

void GameInitializer::LoginWithCustomId() {
    LoginStarted = true;
    Tovaro::BaaS::LoginWithCustomIDRequest request;
    request.CustomId = platform::DeviceId::Get();
    engine::Handle<GameInitializer> self(this);
    API::LoginWithCustomID(request, [self](const Tovaro::BaaS::LoginResult& result) {
        if (auto* me = self.Get()) me->OnLoginWithCustomIdResult(result);
    });
}

void GameInitializer::OnLoginWithCustomIdResult(const Tovaro::BaaS::LoginResult& result) {
    if (result.isError) {
        Log::Error("OnLoginWithCustomIdResult.isError {}, {}",
                   ErrorText(result.Error), result.ErrorParameter);
        // As the settings: one quiet try more, then the player decides.
        RetryOnceThenAsk(result.Error, loginTrials, &GameInitializer::LoginAfterWhile, LoginRetrySeconds,
                         &GameInitializer::retryLogin);
        return;
    }
    // A later device login that fails gets its quiet retry again.
    loginTrials = 0;
    ShowRetrying(false);
    Log::Info("OnLoginWithCustomIdResult.Success {}, {}", result.PlayerID, result.DisplayName);
    // Both ids are kept as numbers, with 0 for text that does not start with one. The social login
    // and logout compare them to tell whether the player has changed.
    PlayerId_WithCustomId = DecimalInt(result.PlayerID);
    PlayerId_WithFacebook = DecimalInt(result.BaseId);
    // Added at the first successful login and kept; adding them at each login would make one
    // social event run its handler several times.
    if (!socialHandlersAdded_) {
        socialHandlersAdded_ = true;
        SocialsManager::OnLoginSuccess.Add(
            [this](PlatformType type, const Tovaro::Social::SocialProfile& profile) { OnFacebookLogin(type, profile); },
            *this);
        SocialsManager::OnLogoutSuccess.Add([this](PlatformType type) { OnFacebookLogOut(type); }, *this);
    }
    // The game learns of the login before the status load and the social session are started,
    // since both of those continue from the logged-in player.
    if (auto* game = GameManagerScript::Instance.Get()) game->OnLogin(result);
    StepDone("login");
    CheckForFirstRunLoad();
    FollowRestoredSocialSession();
}

engine::Task<> GameInitializer::LoginAfterWhile(float delay) {
    co_await engine::Wait(delay);
    LoginWithCustomId();
}

void GameInitializer::retryLogin() {
    loginTrials = 0;
    LoginWithCustomId();
}

// ---------------------------------------------------------------- first run

void GameInitializer::CheckForFirstRunLoad() {
    // The stored flag tells whether this device has completed a first load. If it is there, the
    // step counts as done with no request; otherwise the status is loaded and the flag is written
    // once an answer settles the matter.
    FirstRunChecker = std::make_unique<Tovaro::Storage::BoolStorageItem>("had_run");
    FirstRunChecker->PushToStack = false;
    if (FirstRunChecker->IsPreviouslyStored()) {
        StepDone("first_run_load");
        return;
    }
    // Should this check run again while a load is pending, the old handlers are dropped so that
    // one answer is not handled twice.
    RemoveFirstRunHandlers();
    firstRunError_ = Synchronizer::OnLoadError.Add([this](Error error) { OnFirstRunLoadError(error); }, *this);
    firstRunSuccess_ = Synchronizer::OnLoadSuccess.Add([this](int32_t ver) { OnFirstRunLoadSuccess(ver); }, *this);
    GameManagerScript::LoadStatusFromServer();
}

void GameInitializer::RemoveFirstRunHandlers() {
    firstRunError_.Disconnect();
    firstRunSuccess_.Disconnect();
}

void GameInitializer::OnFirstRunLoadSuccess(int32_t) {
    // Once is enough: later loads (a social login) are not the first run's.
    RemoveFirstRunHandlers();
    // The success may belong to a load started elsewhere, so a repeat still waiting its turn is
    // cancelled.
    firstRunRetry_.Stop();
    ShowRetrying(false);
    StepDone("first_run_load");
    // Saved on completion and not at the start of the load: if the game closes before that, the
    // next run tries again.
    if (FirstRunChecker) FirstRunChecker->Set(true).Save();
}

void GameInitializer::OnFirstRunLoadError(Error error) {
    // Missing data is an answer too: there is no status to fetch, so the first run ends as it does
    // after a success and the flag is set.
    if (error == Error::MissingData) {
        OnFirstRunLoadSuccess(0);
        return;
    }
    // This load sends itself again: whatever else failed meanwhile has its own retry.
    ShowRetrying(true);
    // At most one repeat is waiting at a time. Unlike the settings and the login, this retry has
    // no limit and asks nothing; the handlers stay connected, so the repeat's answer arrives here
    // as well.
    firstRunRetry_.Stop();
    firstRunRetry_ = StartTask(FirstRunLoadAfterWhile(LoginRetrySeconds));
}

engine::Task<> GameInitializer::FirstRunLoadAfterWhile(float delay) {
    co_await engine::Wait(delay);
    GameManagerScript::LoadStatusFromServer();
}

// ---------------------------------------------------------------- social network

void GameInitializer::OnFacebookLogin(PlatformType Type, const Tovaro::Social::SocialProfile& Profile) {
    Log::Info("OnFacebookLogin {}", Tovaro::Social::ToString(Type));
    PickCorrectFacebookButton();
    // Sent before the social login, while the device's player is still the one logged in, so the
    // changes made so far go to that player.
    GameManagerScript::SaveStatusToServer();
    LoginWithSocialProfile(Profile);
}

void GameInitializer::FollowRestoredSocialSession() {
    // Without an initialised network, a platform or a live session there is nothing to follow, and
    // the device's player stays.
    if (!SocialsManager::IsInitialized()) return;
    Tovaro::Social::IPlatform* platform = SocialsManager::GetPlatform(PlatformType::Facebook);
    if (!platform || !platform->IsLoggedIn()) return;
    Log::Info("FollowRestoredSocialSession {}", Tovaro::Social::ToString(PlatformType::Facebook));
    engine::Handle<GameInitializer> self(this);
    // No save first, unlike a login made now: the status on this device is the social
    // account's already, and sending it under the device login would write it into the
    // device's own player.
    platform->GetUserProfile(
        [self](const Tovaro::Social::SocialProfile& profile) {
            if (auto* me = self.Get()) me->LoginWithSocialProfile(profile);
        },
        [](const std::string& message) {
            Log::Warning("FollowRestoredSocialSession: no profile ({}); playing as the device's player", message);
        });
}

void GameInitializer::LoginWithSocialProfile(const Tovaro::Social::SocialProfile& Profile) {
    Tovaro::BaaS::LoginWithFacebookRequest request;
    request.Avatar = Profile.Avatar;
    request.ProfileId = Profile.ProfileId;
    request.Fullname = Profile.DisplayName;
    request.CustomId = platform::DeviceId::Get();
    // Without a current token the request still goes out, with AccessToken left as it was created.
    if (auto token = platform::social::SocialNetwork::Current()->CurrentAccessToken())
        request.AccessToken = token->tokenString;
    engine::Handle<GameInitializer> self(this);
    API::LoginWithFacebook(request, [self](const Tovaro::BaaS::LoginResult& result) {
        if (auto* me = self.Get()) me->OnFacebookLoginResult(result);
    });
}

void GameInitializer::OnFacebookLoginResult(const Tovaro::BaaS::LoginResult& result) {
    // The game is given the result before the error check, so its OnLogin has to cope with failed
    // logins too.
    if (auto* game = GameManagerScript::Instance.Get()) game->OnLogin(result);
    if (result.isError) {
        PermanentObjects::HideLoading();
        return;
    }
    PlayerId_WithFacebook = DecimalInt(result.BaseId);
    // Equal ids mean the social account belongs to the player already logged in, so the loading
    // indicator can go. With 12 from the device and 30 from the account the player has changed,
    // and that player's status is loaded.
    if (PlayerId_WithFacebook == PlayerId_WithCustomId) PermanentObjects::HideLoading();
    else GameManagerScript::LoadStatusFromServer();
}

void GameInitializer::OnFacebookLogOut(PlatformType) {
    // Saved before the logout is requested, while the social account's player is still logged in.
    GameManagerScript::SaveStatusToServer();
    engine::Handle<GameInitializer> self(this);
    API::LogoutFromFacebook({}, [self](const Tovaro::BaaS::LogoutResult& result) {
        auto* me = self.Get();
        // After a failed logout the player data and the ids stay as they were.
        if (!me || result.isError) return;
        auto& player = NetworkHandler::Game::player();
        // Both ids take the player the server names in its answer; the avatar and display name
        // follow, so the network player no longer shows the social account.
        player.BaseId = DecimalInt(result.PlayerID);
        player.Id = player.BaseId;
        player.Avatar = result.Avatar;
        player.DisplayName = result.DisplayName;
        me->PlayerId_WithCustomId = player.Id;
        // PlayerId_WithFacebook still holds the id from before the logout. If it was 30 and the
        // answer brings 12, the status of 12 is loaded; if they match, the status in memory is
        // already the right one.
        if (me->PlayerId_WithCustomId != me->PlayerId_WithFacebook) GameManagerScript::LoadStatusFromServer();
    });
}
