/*
 * Runs the main menu: the choice of match, the daily gift, the social logins and the question
 * before leaving. Awake restores the gift's state from the stored time of the last one and hooks
 * the back button; Start shows the shared header and footer and begins looking for challenges when
 * the player is already connected. The handlers for a login, a logout or a gift are connected just
 * before the action that triggers them and are mostly dropped again by their own answer. Gift
 * time, prize factor and dialogs live in shared objects that may be absent, so they are looked up
 * at each use.
 */
#include "game/shell/MainSceneManager.h"

#include <string>

#include "game/challenges/PersonalChallengeLimiter.h"
#include "game/market/FreeGoldsAfterHour.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/GameSession.h"
#include "game/shell/GameSettings.h"
#include "game/shell/PermanentBackground.h"
#include "game/shell/PermanentObjects.h"
#include "game/social/AppleSignInSession.h"
#include "game/social/ChallengesScript.h"
#include "game/social/SignInWithAppleManager.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/BackButtonPress.h"
#include "game/ui/DialogsUI.h"
#include "game/ui/WaitExplained.h"
#include "modules/social/SocialsManager.h"
#include "modules/store/InventoryItem.h"
#include "modules/store/StoreManager.h"
#include "platform/Log.h"

using platform::Log;
using Tovaro::Social::PlatformType;
using Tovaro::Social::SocialsManager;

namespace {

// Null without the persistent objects; Awake then treats the gift as not taken yet.
Tovaro::Storage::IntStorageItem* FreeGoldsStorage() {
    auto* objects = PermanentObjects::Instance.Get();
    return objects ? &objects->FreeGoldsStorage : nullptr;
}

DialogInfoUI* InfoDialog() {
    auto* dialogs = DialogsUI::Instance.Get();
    return dialogs ? &dialogs->GetInfoDialog() : nullptr;
}

}  // namespace

void MainSceneManager::Awake() {
    Instance.Set(*this);
    back_ = BackButtonPress::OnBackPress.Add([this] { ShowDialogToExit(); }, *this);

    // Watches the gold only when the scene opens with a low balance; HideFreeGoldsButtonIfNeeded
    // ends the watch once the balance is above the limit.
    if (auto* gold = PermanentObjects::Golds(); gold && gold->GetBalance() <= LowGoldsBalance)
        lowGolds_ = gold->OnBalanceChanged.Add(
            [this](Tovaro::Store::InventoryItem& item, int32_t amount) { HideFreeGoldsButtonIfNeeded(item, amount); },
            *this);

    if (auto* text = PersonalChallengeRemainingFreeText.Get())
        text->SetText(std::to_string(PersonalChallengeLimiter::GetRemainingFreeMatches()));

    // The daily gift: usable when never taken, or taken longer ago than its period.
    auto* stored = FreeGoldsStorage();
    if (!stored || !stored->IsPreviouslyStored()) {
        SetFreeGoldsInteractable(true);
    } else {
        const int64_t taken = stored->Get();
        const int64_t now = GameManagerScript::GetTimeStamp();
        if (now - taken > FreeGoldsDuration) {
            SetFreeGoldsInteractable(true);
            // Without the record the next Awake takes the "never taken" branch straight away.
            stored->Remove();
        } else {
            SetFreeGoldsInteractable(false);
            // Waits for what is left of the period: with a period of 100 seconds and a gift taken
            // 30 seconds ago, 100 - 30 leaves 70. When exactly the whole period has passed the
            // wait is 0.
            freeGoldsTimer_ = StartTask(EnableFreeGoldsAfter(static_cast<double>(FreeGoldsDuration + taken - now)));
        }
    }

    if (auto* button = FreeGolds.Get()) button->OnDisabledClick.Add([this] { ExplainFreeGoldsWait(); }, *this);

    // Its sign-in is not offered on this platform.
    if (auto* apple = SignInWithAppleGO.Get()) apple->SetActive(false);
}

void MainSceneManager::Start() {
    if (auto* objects = PermanentObjects::Instance.Get()) {
        if (auto* footer = objects->Footer.Get()) footer->ShowFreeGoldsButton();
        if (auto* header = objects->Header.Get()) header->Show();
    }
    PermanentBackground::Show();
    pickCorrectFacebookButton();
    // The flag keeps a login later in this scene from starting the poller a second time.
    if (GameManagerScript::IsConnectedToFacebook() && !IsCheckingForChallenges) StartChallengesPoller();
}

void MainSceneManager::OnDestroy() {
    back_.Disconnect();
    lowGolds_.Disconnect();
    giftGolds_.Disconnect();
    RemoveLoginHandlers();
    logout_.Disconnect();
    Instance.Clear(*this);
}

void MainSceneManager::StartChallengesPoller() {
    auto* poller = ChallengesScript::Instance();
    if (!poller) return;
    // Set only once a poller has been found, so a login can try again after a start that found
    // none.
    IsCheckingForChallenges = true;
    poller->StartCheckingForChallenges(1);
}

void MainSceneManager::SetFreeGoldsInteractable(bool on) {
    if (auto* button = FreeGolds.Get()) button->SetInteractable(on);
}

void MainSceneManager::ExplainFreeGoldsWait() {
    auto* stored = FreeGoldsStorage();
    if (!stored || !stored->IsPreviouslyStored()) return;
    // The same remainder as the timer in Awake uses, worked out afresh from the stored time at
    // each click.
    const int64_t left = stored->Get() + FreeGoldsDuration - GameManagerScript::GetTimeStamp();
    // Ends the countdown of an earlier click, so repeated clicks do not leave several running.
    explaining_.Stop();
    explaining_ = StartTask(WaitExplained::CountDown("الهدية اليومية", "هديتك التالية بعد ", left));
}

// Opens the gift again after the wait and deletes the stored time. Whoever starts it keeps the
// task in freeGoldsTimer_, so that a new gift can stop the old wait.
engine::Task<> MainSceneManager::EnableFreeGoldsAfter(double seconds) {
    co_await engine::Wait(seconds);
    SetFreeGoldsInteractable(true);
    if (auto* stored = FreeGoldsStorage()) stored->Remove();
}

// ---------------------------------------------------------------- modes

void MainSceneManager::GoToPersonalChallange() { SceneLoader::GoToPersonalChallange(); }

void MainSceneManager::SetPrizeFactor(int factor) {
    // The online match the map is opened for pays this factor (1 single, 2 double).
    if (GameSession* session = GameSession::Current()) session->PrizeMultiplyFactor = factor;
}

// Sets 1 explicitly because the session outlives this scene: a 2 left by an earlier visit to the
// double challenge would otherwise still count.
void MainSceneManager::GoToOnlineChallange() {
    SetPrizeFactor(1);
    SceneLoader::GoToMap();
}

void MainSceneManager::GoToDoubleOnlineChallange() {
    SetPrizeFactor(2);
    SceneLoader::GoToMap();
}

void MainSceneManager::GoToFriendsChallenge() {
    if (GameManagerScript::IsConnectedToFacebook()) {
        SceneLoader::GoToFriendsScene();
        return;
    }
    auto* dialog = InfoDialog();
    if (!dialog) return;
    dialog->SetText("للدخول إلى قسم تحدي الأصدقاء عليك تسجيل الدخول عبر الفيسبوك أولاً");
    // The dialog gets the connect button as a child, so the player can log in from the message
    // itself.
    if (auto* connect = ConnectWithFacebookInsideDialog.Get()) dialog->AddChild(*connect);
    dialog->Show();
}

void MainSceneManager::GoToLeaderBoard() { SceneLoader::GoToLeaderBoard(); }

// ---------------------------------------------------------------- daily gift

void MainSceneManager::GetFreeGolds() {
    auto* gold = PermanentObjects::Golds();
    if (!gold) {
        Log::Warning("MainSceneManager: there is no \"gold\" item for the daily gift");
        return;
    }
    // The subscription has to be in place before Increase, because the balance change made there
    // is what Gold_OnBalanceChanged reports to the player.
    giftGolds_.Disconnect();
    giftGolds_ = gold->OnBalanceChanged.Add(
        [this](Tovaro::Store::InventoryItem& item, int32_t amount) { Gold_OnBalanceChanged(item, amount); }, *this);
    gold->Increase(GameSettings::Get().DailyGiftGolds);
    SetFreeGoldsInteractable(false);
    if (auto* stored = FreeGoldsStorage()) {
        // Awake and ExplainFreeGoldsWait work out the remaining wait from this time.
        stored->Set(GameManagerScript::GetTimeStamp());
        stored->Save();
    }
    // An older wait left running would end too early, opening the gift again and deleting the time
    // just stored.
    freeGoldsTimer_.Stop();
    freeGoldsTimer_ = StartTask(EnableFreeGoldsAfter(static_cast<double>(FreeGoldsDuration)));
}

void MainSceneManager::Gold_OnBalanceChanged(Tovaro::Store::InventoryItem&, int32_t Amount) {
    // Works for one change only: without this, the next gold earned or spent in this scene would
    // bring up the gift dialog as well.
    giftGolds_.Disconnect();
    const std::string amount = std::to_string(Amount);
    if (auto* dialog = InfoDialog())
        dialog->SetTitle("هدية")
            .SetText("لقد حصلت على " + amount + " دنانير مجاناً\n كل يوم سيحصل كل لاعب على " + amount +
                     " دنانير مجانية عند دخوله للعبة والضغط على صندوق الدنانير المجانية")
            .Show();
}

void MainSceneManager::HideFreeGoldsButtonIfNeeded(Tovaro::Store::InventoryItem& item, int32_t) {
    // Tests the new balance and not the amount of the change. A balance equal to LowGoldsBalance
    // still counts as low, as it does in Awake.
    if (item.GetBalance() <= LowGoldsBalance) return;
    if (auto* widget = HideFreeGoldsPerHour.Get()) widget->Hide();
    lowGolds_.Disconnect();
}

// ---------------------------------------------------------------- social network

void MainSceneManager::pickCorrectFacebookButton() {
    // The connect button shows only while the player is logged out, so this runs at the start of
    // the scene and again after a login or logout.
    auto* connect = ConnectWithFacebook.Get();
    if (!connect) return;
    const bool loggedIn = GameManagerScript::IsConnectedToFacebook();
    Log::Info("pickCorrectFacebookButton.Facebook.IsLoggedIn {}", (loggedIn ? "True" : "False"));
    connect->SetActive(!loggedIn);
}

// The three outcomes belong to one login attempt, so whichever arrives first takes all of them
// away.
void MainSceneManager::RemoveLoginHandlers() {
    loginSuccess_.Disconnect();
    loginCancelled_.Disconnect();
    loginFailed_.Disconnect();
}

// The info dialog is hidden first because it may be the one from GoToFriendsChallenge that holds
// the connect button.
void MainSceneManager::LoginWithFacebook() {
    if (auto* dialogs = DialogsUI::Instance.Get())
        if (auto* info = dialogs->Info.Get()) info->Hide();
    // A social layer that cannot log in answers nothing at all: the loading veil would
    // then stay over the screen for good.
    if (!SocialsManager::IsInitialized() || !SocialsManager::GetPlatform(PlatformType::Facebook)) {
        Log::Warning("MainSceneManager: the social network is not available; no login");
        return;
    }
    PermanentObjects::ShowLoading();
    RemoveLoginHandlers();
    loginSuccess_ = SocialsManager::OnLoginSuccess.Add(
        [this](PlatformType type, const Tovaro::Social::SocialProfile& profile) { OnFacebookLogin(type, profile); },
        *this);
    // Cancelled and failed end alike: the attempt's handlers go and the veil is lifted, leaving
    // the menu as it was.
    auto stop = [this] {
        RemoveLoginHandlers();
        PermanentObjects::HideLoading();
    };
    loginCancelled_ = SocialsManager::OnLoginCancelled.Add([stop](PlatformType) { stop(); }, *this);
    loginFailed_ = SocialsManager::OnLoginFailed.Add([stop](PlatformType, const std::string&) { stop(); }, *this);
    // Called after the handlers are connected, so that an answer given during the call itself is
    // not missed.
    SocialsManager::Login(PlatformType::Facebook);
}

void MainSceneManager::OnFacebookLogin(PlatformType, const Tovaro::Social::SocialProfile&) {
    RemoveLoginHandlers();
    // Start skips the poller for a player who was not connected, so the first login has to start
    // it.
    if (!IsCheckingForChallenges) StartChallengesPoller();
    pickCorrectFacebookButton();
    if (auto* dialog = InfoDialog()) dialog->SetText("تم تسجيل الدخول بنجاح إلى الفيسبوك").Show();
}

void MainSceneManager::LogoutFromFacebook() {
    logout_.Disconnect();
    logout_ = SocialsManager::OnLogoutSuccess.Add(
        [this](PlatformType) {
            // Ends the subscription with its first answer; LogoutFromFacebook connects a new one
            // at each call.
            logout_.Disconnect();
            pickCorrectFacebookButton();
            Log::Info("Facebook.IsLoggedIn {}",
                      (GameManagerScript::IsConnectedToFacebook() ? "True" : "False"));
            if (auto* dialog = InfoDialog()) dialog->SetText("تم تسجيل الخروج بنجاح من الفيسبوك").Show();
        },
        *this);
    SocialsManager::Logout(PlatformType::Facebook);
}

void MainSceneManager::SignInWithApple() {
    Log::Info("SignInWithApple");
    auto& apple = AppleSignInSession::Of(GetEngine());
    // Assigning replaces an earlier subscription, so each handler is there once.
    appleSuccess_ = apple.OnLoginSuccess.Add(
        [this] {
            // Success drops all three subscriptions. After an error they stay connected until the
            // next sign-in replaces them.
            RemoveAppleHandlers();
            if (auto* button = SignInWithAppleGO.Get()) button->SetActive(false);
            Log::Info("Hiding Wait Panel");
            PermanentObjects::HideLoading();
        },
        *this);
    appleError_ = apple.OnLoginError.Add(
        [] {
            Log::Info("Error when Login with Apple");
            PermanentObjects::HideLoading();
        },
        *this);
    appleState_ = apple.OnCurrentStateChanged.Add(
        [this] {
            if (auto* button = SignInWithAppleGO.Get()) button->SetActive(false);
        },
        *this);
    PermanentObjects::ShowLoading();
    SignInWithAppleManager::Login();
}

void MainSceneManager::RemoveAppleHandlers() {
    appleSuccess_.Disconnect();
    appleError_.Disconnect();
    appleState_.Disconnect();
}

// ---------------------------------------------------------------- exit

void MainSceneManager::ShowDialogToExit() {
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return;
    // While the question is open the back button no longer leads here, so a second press does not
    // ask again. This comes after the check for dialogs, so without them the button stays
    // connected.
    back_.Disconnect();
    // The dialog belongs to DialogsUI and may still be there when this scene has gone, so its
    // buttons hold a handle and do nothing once it is empty.
    engine::Handle<MainSceneManager> self(this);
    dialogs->GetConfirmDialog()
        .SetText("هل ترغب حقاً في الخروج؟")
        .SetTitle("تأكيد")
        .SetGreenButtonText("الخروج")
        .GreenButtonOnClick([self] {
            if (auto* main = self.Get()) main->CloseGame();
        })
        .SetRedButtonText("إلغاء")
        .RedButtonOnClick([self] {
            auto* main = self.Get();
            if (!main) return;
            // Staying in the game gives the back button its handler again, as Awake first did;
            // without it the question could be asked only once per visit to the scene.
            main->back_.Disconnect();
            main->back_ = BackButtonPress::OnBackPress.Add([main] { main->ShowDialogToExit(); }, *main);
        })
        .Show();
}

void MainSceneManager::CloseGame() { SceneLoader::Quit(); }
