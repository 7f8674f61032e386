/*
 * Runs the Apple login and passes its result on to the backend. Login asks the service, OnLogin or
 * OnError records the answer in the AppleSignInSession and raises its events, and the success
 * event leads to SendInfoToServerOnLoginSuccess, which stores the user id and sends the player's
 * details and name. At the next start the stored id is used to ask for the current credential
 * state. The callbacks keep no pointer to the component: each looks the session up again and stops
 * if there is none.
 */
#include "game/social/SignInWithAppleManager.h"

#include "engine/Engine.h"
#include "game/shell/PermanentObjects.h"
#include "game/social/AppleSignInSession.h"
#include "modules/baas/API.h"
#include "network/Game.h"
#include "platform/Log.h"

using platform::Log;
using platform::apple::CredentialStateName;
using Tovaro::BaaS::API;

namespace {

// The header's profile name. Text widgets shape what they show, so they get the logical
// name: Arabic is shaped there, as Localize would, and Latin stays as it is.
void ShowProfileName(const std::string& name) {
    // Each link from the persistent objects to the text may be missing, and then the name is
    // simply not shown.
    auto* objects = PermanentObjects::Instance.Get();
    auto* header = objects ? objects->Header.Get() : nullptr;
    auto* profile = header ? header->Profile.Get() : nullptr;
    if (auto* text = profile ? profile->Name.Get() : nullptr) text->SetText(name);
}

}  // namespace

void SignInWithAppleManager::Start() {
    auto& session = AppleSignInSession::Of(GetEngine());
    // A login that succeeds before this subscription would neither store the user id nor reach the
    // backend.
    session.OnLoginSuccess.Add([] { SendInfoToServerOnLoginSuccess(); }, *this);
    GetCredentialState();
}

// The service answers in real time, paused game or not.
void SignInWithAppleManager::Update(float) {
    AppleSignInSession::Of(GetEngine()).SignInWithAppleScript->Pump(GetEngine().Time().unscaledDeltaTime);
}

void SignInWithAppleManager::Login() {
    AppleSignInSession* session = AppleSignInSession::Current();
    // The flag stays set until OnLogin or OnError clears it, so a second press during a login does
    // not start another one.
    if (!session || session->IsTryingToLogIn) return;
    Log::Warning("SignInWithAppleManager.Login");
    session->IsTryingToLogIn = true;
    session->SignInWithAppleScript->Login([](const platform::apple::LoginResult& result) {
        // Success and failure arrive in the same result; an empty error text is what marks
        // success.
        if (result.error.empty())
            OnLogin(result);
        else
            OnError(result.error);
    });
}

void SignInWithAppleManager::OnLogin(const platform::apple::LoginResult& args) {
    AppleSignInSession* session = AppleSignInSession::Current();
    if (!session) return;
    Log::Info("Sign in with Apple login has completed. {}", CredentialStateName(args.state));
    session->UserInfo = args.userInfo;
    Log::Info("userInfo.userId {}", args.userInfo.userId);
    Log::Info("userInfo.email {}", args.userInfo.email);
    Log::Info("userInfo.displayName {}", args.userInfo.displayName);
    session->CurrentState = args.state;
    session->IsTryingToLogIn = false;
    // The events come last because their handlers read the session: SendInfoToServerOnLoginSuccess
    // takes UserInfo from it. Clearing the flag first also lets a handler start another login.
    session->OnCurrentStateChanged.Invoke();
    session->OnLoginSuccess.Invoke();
}

void SignInWithAppleManager::OnError(const std::string& args) {
    AppleSignInSession* session = AppleSignInSession::Current();
    if (!session) return;
    Log::Error(args);
    // UserInfo and CurrentState keep what they held before the failed attempt.
    session->IsTryingToLogIn = false;
    session->OnLoginError.Invoke();
}

void SignInWithAppleManager::GetCredentialState() {
    AppleSignInSession* session = AppleSignInSession::Current();
    if (!session) return;
    const std::string userId = session->AppleUserId.Get();
    // With no stored id there is nobody to ask about, so CurrentState stays as it is and no event
    // is raised.
    if (userId.empty()) return;
    session->SignInWithAppleScript->GetCredentialState(userId, [](platform::apple::CredentialState state) {
        OnCredentialState(state);
    });
}

void SignInWithAppleManager::OnCredentialState(platform::apple::CredentialState args) {
    AppleSignInSession* session = AppleSignInSession::Current();
    if (!session) return;
    Log::Info("OnCredentialState {}", CredentialStateName(args));
    session->CurrentState = args;
    session->OnCurrentStateChanged.Invoke();
}

void SignInWithAppleManager::SendInfoToServerOnLoginSuccess() {
    AppleSignInSession* session = AppleSignInSession::Current();
    if (!session) return;
    Log::Info("SendInfoToServerOnLoginSuccess");
    const platform::apple::UserInfo info = session->UserInfo;
    // The id is saved before either request goes out, so the next run can check the credential
    // even if the backend refuses both.
    session->AppleUserId.Set(info.userId);
    session->AppleUserId.Save();

    Tovaro::BaaS::UpdatePlayerDeepInfoRequest deep;
    deep.Email = info.email;
    deep.AppleUserId = info.userId;
    // This request and the rename below are independent: neither waits for the other, and a
    // failure here is only logged.
    API::UpdatePlayerDeepInfo(deep, [](const Tovaro::BaaS::UpdatePlayerDeepInfoResult& result) {
        Log::Info("UpdatePlayerDeepInfo response");
        if (result.isError)
            Log::Error("An Error Occurred -Update Player Info :{}", Tovaro::BaaS::ErrorName(result.Error));
    });

    // The first non-empty value wins: display name, then email, then a name made from the user id.
    // With the first two empty and the id 001, the player is called AppleUser001.
    std::string name = info.displayName;
    if (name.empty()) name = info.email;
    if (name.empty()) name = "AppleUser" + info.userId;
    Log::Info("Update displayName to be {}", name);
    Tovaro::BaaS::UpdateDisplayNameRequest rename;
    rename.DisplayName = name;
    // The name is captured by value because the reply may come after this function has returned.
    API::UpdateDisplayName(rename, [name](const Tovaro::BaaS::UpdateDisplayNameResult& result) {
        // The name is the player's from now on, whatever the backend answered.
        NetworkHandler::Game::player().DisplayName = name;
        ShowProfileName(name);
        Log::Info("UpdateDisplayName response");
        if (result.isError)
            Log::Error("An Error Occurred -Update Player Name :{}", Tovaro::BaaS::ErrorName(result.Error));
    });
}
