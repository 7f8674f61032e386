/*
 * Wraps one Apple sign-in service in a session, using the sandbox unless the caller hands one in,
 * and finds that session through the engine's services.
 */
#include "game/social/AppleSignInSession.h"

#include "engine/Engine.h"
#include "platform/apple/SandboxAppleSignIn.h"

AppleSignInSession::AppleSignInSession()
    : SignInWithAppleScript(std::make_shared<platform::apple::SandboxAppleSignIn>(platform::apple::SandboxAppleOptions{})) {}

AppleSignInSession::AppleSignInSession(std::shared_ptr<platform::apple::AppleSignIn> service)
    : SignInWithAppleScript(std::move(service)) {}

// Static code uses this and gives up on null; code that already holds an engine calls Of.
AppleSignInSession* AppleSignInSession::Current() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? &Of(*engine) : nullptr;
}

AppleSignInSession& AppleSignInSession::Of(engine::Engine& engine) {
    return engine.GetServices().Get<AppleSignInSession>();
}
