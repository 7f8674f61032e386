/*
 * Runs the settings screen. Awake connects the switches, the back key and the name field; Start
 * then copies the stored choices into the switches silently and shows the player's name. After
 * that each switch writes straight to the audio manager or the display choices, while the social
 * login and the name change wait for answers from outside. A new name goes from the popup through
 * SaveName and SendName to OnNameUpdated, which accepts it, asks for another or sends it again.
 */
#include "game/shell/settingsSceneManager.h"

#include "engine/Engine.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/BackButtonPress.h"
#include "game/ui/DialogsUI.h"
#include "game/ui/DisplayChoices.h"
#include "modules/baas/API.h"
#include "modules/social/SocialsManager.h"
#include "network/Game.h"
#include "platform/Log.h"
#include "platform/text/Utf8.h"

using platform::Log;
using Tovaro::Social::PlatformType;
using Tovaro::Social::SocialsManager;

namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// Without dialogs the message is dropped, so callers need no check of their own.
void ShowInfo(const char* text) {
    if (auto* dialogs = DialogsUI::Instance.Get()) dialogs->GetInfoDialog().SetText(text).Show();
}

// Stores false under a mute flag never written, so that the flag exists from now on.
void StoreDefault(Tovaro::Storage::BoolStorageItem& flag) {
    if (!flag.IsPreviouslyStored()) flag.Set(false).Save();
}

}  // namespace

// Searches the scene on each call and keeps no pointer, so the result is null without an engine or
// when the search finds no such component.
settingsSceneManager* settingsSceneManager::Instance() {
    engine::Engine* e = engine::Engine::Current();
    return e ? e->Scenes().FindComponent<settingsSceneManager>() : nullptr;
}

void settingsSceneManager::Awake() {
    back_ = BackButtonPress::OnBackPress.Add([] { SceneLoader::GoToMainScene(); }, *this);
    if (auto* audio = AudioSourcesManager::Instance.Get()) {
        // Runs before Start reads the flags. A flag that is already stored, true or false, keeps
        // its value.
        StoreDefault(audio->SoundMuteStorage);
        StoreDefault(audio->MusicMuteStorage);
    }
    if (auto* t = MuteSound.Get()) t->OnValueChanged.Add([this](bool on) { OnMuteSoundChanged(on); }, *this);
    if (auto* t = MuteMusic.Get()) t->OnValueChanged.Add([this](bool on) { OnMuteMusicChanged(on); }, *this);
    if (auto* t = LargerText.Get())
        t->OnValueChanged.Add([this](bool on) { DisplayChoices::SetLargerText(GetEngine(), on); }, *this);
    if (auto* t = EasternDigits.Get())
        t->OnValueChanged.Add([this](bool on) { DisplayChoices::SetEasternDigits(GetEngine(), on); }, *this);
    if (auto* input = FullnameInput.Get()) {
        // Typing in the field and leaving it are only logged; the name is sent only from the
        // popup's save button.
        input->OnValueChanged.Add([](const std::string& text) { Log::Info("OnFullnameChanged: {}",
                                                                          text); }, *this);
        input->OnEndEdit.Add([](const std::string& text) { Log::Info("OnFullnameEndEdit: {}",
                                                                     text); }, *this);
    }
    if (auto* objects = PermanentObjects::Instance.Get())
        if (auto* footer = objects->Footer.Get()) footer->ShowHomeButton();
}

void settingsSceneManager::Start() {
    ShowFittingFacebookButton();
    if (auto* audio = AudioSourcesManager::Instance.Get()) {
        // Set without notifying: the stored flags are what they show, nothing to store.
        if (auto* t = MuteSound.Get(); t && t->IsOn() != audio->IsSoundMuted()) t->SetIsOn(audio->IsSoundMuted(), false);
        if (auto* t = MuteMusic.Get(); t && t->IsOn() != audio->IsMusicMuted()) t->SetIsOn(audio->IsMusicMuted(), false);
    }
    // Silent for the same reason: notifying would run the handler connected in Awake and write
    // back the choice just read.
    if (auto* t = LargerText.Get(); t && t->IsOn() != DisplayChoices::LargerText())
        t->SetIsOn(DisplayChoices::LargerText(), false);
    if (auto* t = EasternDigits.Get(); t && t->IsOn() != DisplayChoices::EasternDigits())
        t->SetIsOn(DisplayChoices::EasternDigits(), false);
    ShowName(NetworkHandler::Game::player().DisplayName);
}

// The field is set along with the label, so the rename popup starts from the name in use.
void settingsSceneManager::ShowName(const std::string& name) {
    // Text widgets shape what they are given, as Localize does: Arabic shaped, Latin kept.
    if (auto* text = FullnameText.Get()) text->SetText(name);
    if (auto* input = FullnameInput.Get()) input->SetValue(name);
}

// ---------------------------------------------------------------- mute switches

void settingsSceneManager::OnMuteSoundChanged(bool value) {
    Log::Info("OnMuteSoundChanged {}", TrueFalse(value));
    if (auto* audio = AudioSourcesManager::Instance.Get()) audio->SetSoundMute(value);
}

void settingsSceneManager::OnMuteMusicChanged(bool value) {
    Log::Info("OnMuteMusicChanged {}", TrueFalse(value));
    if (auto* audio = AudioSourcesManager::Instance.Get()) audio->SetMusicMute(value);
}

// ---------------------------------------------------------------- social network

void settingsSceneManager::ShowFittingFacebookButton() {
    // One state drives both buttons in opposite directions, so they are never both active after
    // this call. It must run again after each login or logout, as the success handlers do.
    const bool loggedIn = SocialsManager::IsLoggedIn(PlatformType::Facebook);
    if (auto* b = ConnectWithFacebook.Get()) b->SetActive(!loggedIn);
    if (auto* b = DisconnectFromFacebook.Get()) b->SetActive(loggedIn);
}

// One attempt ends in one of three outcomes, so all three connections go together. One left behind
// would let a later login, started elsewhere, run this screen's handlers.
void settingsSceneManager::StopLoginListening() {
    loginSuccess_.Disconnect();
    loginCancelled_.Disconnect();
    loginFailed_.Disconnect();
}

void settingsSceneManager::LoginWithFacebook() {
    // A social layer that cannot log in answers nothing: the veil would stay for good.
    if (!SocialsManager::IsInitialized() || !SocialsManager::GetPlatform(PlatformType::Facebook)) {
        Log::Warning("settingsSceneManager: the social network is not available; no login");
        return;
    }
    // A repeated tap starts with no listeners left from the attempt before it.
    StopLoginListening();
    loginSuccess_ = SocialsManager::OnLoginSuccess.Add(
        [this](PlatformType, const Tovaro::Social::SocialProfile&) {
            StopLoginListening();
            ShowFittingFacebookButton();
            ShowInfo("تم تسجيل الدخول بنجاح إلى الفيسبوك");
        },
        *this);
    // Cancelling and failing end alike: the listeners go and the veil is lifted, with no message
    // and the buttons as they were.
    auto stop = [this] {
        StopLoginListening();
        PermanentObjects::HideLoading();
    };
    loginCancelled_ = SocialsManager::OnLoginCancelled.Add([stop](PlatformType) { stop(); }, *this);
    loginFailed_ = SocialsManager::OnLoginFailed.Add([stop](PlatformType, const std::string&) { stop(); }, *this);
    // The listeners and the veil are in place before Login is called, so even an answer given
    // during that call is heard and a cancellation can lift the veil.
    PermanentObjects::ShowLoading();
    SocialsManager::Login(PlatformType::Facebook);
}

void settingsSceneManager::LogoutFromFacebook() {
    logout_.Disconnect();
    logout_ = SocialsManager::OnLogoutSuccess.Add(
        [this](PlatformType) {
            // One tap gives one message; without this, a later logout started elsewhere would show
            // it too.
            logout_.Disconnect();
            ShowFittingFacebookButton();
            ShowInfo("تم تسجيل الخروج بنجاح من الفيسبوك");
        },
        *this);
    SocialsManager::Logout(PlatformType::Facebook);
}

// ---------------------------------------------------------------- display name

void settingsSceneManager::ShowChangeNamePopup() { ShowChangeNamePopup("أدخل الاسم الذي تريد"); }

// The text is the only part that varies: the first opening asks for a name, while a reopening
// after a refusal tells the player why.
void settingsSceneManager::ShowChangeNamePopup(const std::string& text) {
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return;
    auto& popup = dialogs->GetConfirmDialog();
    popup.SetTitle("تغيير الاسم").SetText(text).SetGreenButtonText("حفظ").SetRedButtonText("إلغاء");
    // The screen's own input field is placed in the popup, so SaveName reads what was typed there
    // through the same FullnameInput handle.
    if (auto* input = FullnameInput.Get()) popup.AddChild(input->Owner());
    // The popup belongs to the dialogs and not to this screen, so its button holds a handle, which
    // gives null once the screen is gone.
    engine::Handle<settingsSceneManager> self(this);
    popup.GreenButtonOnClick([self] {
            if (auto* s = self.Get()) s->SaveName();
        })
        .Show();
}

void settingsSceneManager::SaveName() {
    auto* input = FullnameInput.Get();
    const std::string name = input ? input->Value() : std::string();
    // Counts decoded characters and not bytes: three Arabic letters take 6 bytes in UTF-8 but
    // count as 3 here. A missing field gives an empty name, which is turned down in the same way.
    if (platform::text::DecodeUtf8(name).size() < MinimumNameLength) {
        ShowInfo("يجب أن يحوي الاسم على 6 محارف على الأقل");
        return;
    }
    // Stops an earlier send that is still in its wait, so that task does not send the older name
    // after this one.
    sending_.Stop();
    sending_ = StartTask(SendName(name, 0));
}

// The name is taken by value because the coroutine outlives the call, and it is copied into the
// reply handler so that a retry can send the same text.
engine::Task<> settingsSceneManager::SendName(std::string name, double delay) {
    // A first send passes 0 and a repeat passes NameRetrySeconds, so both use the same path.
    co_await engine::Wait(delay);
    Tovaro::BaaS::UpdateDisplayNameRequest request;
    request.DisplayName = name;
    engine::Handle<settingsSceneManager> self(this);
    // The reply can arrive after the screen has closed; the handle is then null and the reply is
    // dropped.
    Tovaro::BaaS::API::UpdateDisplayName(request, [self, name](const Tovaro::BaaS::UpdateDisplayNameResult& result) {
        if (auto* s = self.Get()) s->OnNameUpdated(result, name);
    });
}

// Sorts the reply into four cases. A name already taken and any other refusal reopen the popup,
// each with its own text; a request that did not get through is sent again with the same name;
// only success changes the player's stored name.
void settingsSceneManager::OnNameUpdated(const Tovaro::BaaS::UpdateDisplayNameResult& result, const std::string& name) {
    auto* line = FullnameText.Get();
    // The name's line says so while the name is sent again, and shows the name kept when
    // the backend refuses it.
    if (line && result.isError) line->SetText(NetworkHandler::Game::player().DisplayName);
    if (result.isError && result.Error == Tovaro::BaaS::Error::DisplayNameNotAvailable) {
        ShowChangeNamePopup("اسم المستخدم الذي اخترته محجوز لشخص آخر");
        return;
    }
    if (result.isError && (result.Error == Tovaro::BaaS::Error::InternetConnection ||
                           result.Error == Tovaro::BaaS::Error::ServiceNotAvailable)) {
        Log::Warning("settingsSceneManager: the name change did not reach the backend; sending it again in 2 s");
        if (line) line->SetText(std::string(PermanentObjects::RetryingCaption));
        // Each reply of this kind schedules one more send, with no limit on the number of tries.
        // The task is kept in sending_ so that saving another name can stop the wait.
        sending_ = StartTask(SendName(name, NameRetrySeconds));
        return;
    }
    if (result.isError) {
        // A refusal of the name itself: sending it again would be refused forever.
        Log::Warning("settingsSceneManager: the backend refused the name: {}", result.ErrorDescription);
        ShowChangeNamePopup("لا يمكن استخدام هذا الاسم، يرجى اختيار اسم آخر");
        return;
    }
    // The name is taken from the reply and not from the typed text, so the identity, this screen
    // and the header all show what the backend returned.
    NetworkHandler::Game::player().DisplayName = result.DisplayName;
    ShowName(result.DisplayName);
    // The header is shared by every scene and is not rebuilt on leaving this one, so it gets the
    // new name here. If a link in the chain is missing, this step is skipped.
    if (auto* objects = PermanentObjects::Instance.Get())
        if (auto* header = objects->Header.Get())
            if (auto* profile = header->Profile.Get())
                if (auto* text = profile->Name.Get()) text->SetText(result.DisplayName);
}
