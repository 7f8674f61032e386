/*
 * Connects the push client to the run's PushSession and to the backend API. Start installs the
 * handlers and Update pumps the client. A received token is stored in the session and then offered
 * to the backend, and the offer is repeated after a delay while the failure is one that may pass.
 * A counter numbers the offers so that a single retry series stays alive. The token itself travels
 * through the session, not through the request made here.
 */
#include "game/social/FirebaseManager.h"

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "game/shell/GameInitializer.h"
#include "game/social/PushSession.h"
#include "modules/baas/API.h"
#include "platform/Log.h"

using platform::Log;
using Tovaro::BaaS::API;
using Tovaro::BaaS::Error;

std::optional<std::string> FirebaseManager::Token() {
    PushSession* session = PushSession::Current();
    return session ? session->Token : std::nullopt;
}

void FirebaseManager::Start() {
    // The push-token request sends whatever token the run holds at the moment it is sent.
    if (auto* api = API::Session()) api->CurrentPushToken = [] { return Token(); };
    auto& messaging = *PushSession::Of(GetEngine()).Messaging;
    // The client belongs to the session, not to this component, so the callbacks hold a handle and
    // do nothing once the component is gone.
    engine::Handle<FirebaseManager> self(this);
    messaging.SetHandlers(
        [self](const std::string& token) {
            if (auto* me = self.Get()) me->OnTokenReceived(token);
        },
        [self](const platform::push::Message* message) {
            if (auto* me = self.Get()) me->OnMessageReceived(message);
        });
    // The outcome is only logged: the handlers are already installed and stay so whatever the
    // status is.
    messaging.CheckDependencies([](platform::push::DependencyStatus status) {
        if (status == platform::push::DependencyStatus::Available)
            Log::Info("Firebase dependencies are available");
        else
            Log::Error("Could not resolve all Firebase dependencies: {}",
                       platform::push::DependencyStatusName(status));
    });
}

// Messages arrive in real time, paused game or not.
void FirebaseManager::Update(float) {
    PushSession::Of(GetEngine()).Messaging->Pump(GetEngine().Time().unscaledDeltaTime);
}

// Undoes both registrations made in Start. Current() is used here because it gives null when no
// engine is running.
void FirebaseManager::OnDestroy() {
    if (PushSession* session = PushSession::Current()) session->Messaging->SetHandlers({}, {});
    if (auto* api = API::Session()) api->CurrentPushToken = nullptr;
}

void FirebaseManager::OnTokenReceived(const std::string& token) {
    Log::Info("Received Registration Token, LoginStarted={}",
              (GameInitializer::Instance && GameInitializer::Instance->LoginStarted ? "true" : "false"));
    // The token must be stored before the send, because the request reads it back through
    // CurrentPushToken; in the other order the previous token, or none, would go out.
    PushSession::Of(GetEngine()).Token = token;
    LinkWithFirebaseToken();
}

void FirebaseManager::LinkWithFirebaseToken() {
    Log::Info("LinkWithFirebaseToken");
    // Each send takes a new number, which makes replies and waits of earlier sends stale. If send
    // 1 is waiting to retry when a new token starts send 2, send 1 wakes, finds 1 != 2 and ends,
    // while send 2 carries on with its own retries.
    const int send = ++sends_;
    engine::Handle<FirebaseManager> self(this);
    API::LinkWithFirebaseToken({}, [self, send](const Tovaro::BaaS::LinkWithFirebaseTokenResult& result) {
        if (!result.isError) {
            Log::Info("LinkWithFirebaseToken success");
            return;
        }
        Log::Info("LinkWithFirebaseToken.Error={}, {}",
                  Tovaro::BaaS::ErrorName(result.Error), result.ErrorParameter);
        // Not online yet, or no backend login yet: the backend will take the token later.
        auto* me = self.Get();
        if (!me || send != me->sends_) return;
        // Any other error ends the series; the next offer then comes from a new token or another
        // call to LinkWithFirebaseToken.
        if (result.Error == Error::InternetConnection || result.Error == Error::MissingData)
            me->StartTask(me->LinkAfterWhile(send));
    });
}

engine::Task<> FirebaseManager::LinkAfterWhile(int send) {
    co_await engine::Wait(LinkRetrySeconds);
    // The number is compared again because a new token may have arrived during the wait.
    if (send == sends_) LinkWithFirebaseToken();  // else a newer send took over
}

void FirebaseManager::OnMessageReceived(const platform::push::Message* message) {
    if (!message) {
        Log::Info("e.Message is null");
        return;
    }
    Log::Info("Received a new message from: {}", message->from);
    Log::Info("e.Message.Data.Count= {}", message->data.size());
    for (const auto& [key, value] : message->data) Log::Info("Data.{}: {}", key, value);
    if (!message->messageType.empty()) Log::Info("e.Message.MessageType= {}", message->messageType);
    Log::Info("NotificationOpened: {}", (message->notificationOpened ? "True" : "False"));
}
