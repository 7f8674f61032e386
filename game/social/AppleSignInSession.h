#pragma once
// The Sign in with Apple state of one run: the service in use, the events of the login
// and of credential-state changes, the last login's user information, whether a login
// is in progress and the last credential state reported. A run service of the engine;
// the program (or a test) provides the service, else the sandbox one.
#include <memory>
#include <optional>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "modules/storage/StringStorageItem.h"
#include "platform/apple/AppleSignIn.h"

namespace engine {
class Engine;
}

class AppleSignInSession : public engine::Trackable {
public:
    AppleSignInSession();  // the sandbox Sign in with Apple
    explicit AppleSignInSession(std::shared_ptr<platform::apple::AppleSignIn> service);

    static AppleSignInSession* Current();
    static AppleSignInSession& Of(engine::Engine& engine);

    std::shared_ptr<platform::apple::AppleSignIn> SignInWithAppleScript;
    engine::Event<> OnLoginSuccess;
    engine::Event<> OnLoginError;
    engine::Event<> OnCurrentStateChanged;
    platform::apple::UserInfo UserInfo;
    bool IsTryingToLogIn = false;
    std::optional<platform::apple::CredentialState> CurrentState;
    // "AppleUserId": the user id of the last successful login, kept across runs.
    Tovaro::Storage::StringStorageItem AppleUserId{"AppleUserId"};
};
