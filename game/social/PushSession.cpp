/*
 * Sets up the run's push client, either one handed in or a sandbox client whose address is derived
 * from the backend's, and finds the session through the engine's services.
 */
#include "game/social/PushSession.h"

#include "engine/Engine.h"
#include "modules/baas/API.h"
#include "platform/push/SandboxPushMessaging.h"

PushSession::PushSession() {
    platform::push::SandboxPushOptions options;
    // The base URL is read once, when the session is made, so it has to be set before the first
    // use of the session.
    options.baseUrl = platform::push::SandboxPushMessaging::UrlBesideBackend(Tovaro::BaaS::API::BaseURL);
    Messaging = platform::push::SandboxPushMessaging::Create(std::move(options));
}

PushSession::PushSession(std::shared_ptr<platform::push::PushMessaging> messaging) : Messaging(std::move(messaging)) {}

PushSession* PushSession::Current() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? &Of(*engine) : nullptr;
}

PushSession& PushSession::Of(engine::Engine& engine) { return engine.GetServices().Get<PushSession>(); }
