#pragma once
// Sign in with Apple: logs the player in, remembers the Apple user id ("AppleUserId"),
// reports the e-mail and the user id to the backend and names the player after the Apple
// account. The operations act on the run's AppleSignInSession; this scene object of the
// persistent set moves the service along each frame and, once a login succeeds, sends
// what it learned to the backend. The main scene keeps its Apple button hidden.
#include <memory>

#include "engine/Component.h"
#include <string>

#include "platform/apple/AppleSignIn.h"

class SignInWithAppleManager : public engine::Component {
public:
    static void Login();
    static void OnLogin(const platform::apple::LoginResult& args);
    static void OnError(const std::string& args);
    static void OnCredentialState(platform::apple::CredentialState args);
    static void GetCredentialState();
    static void SendInfoToServerOnLoginSuccess();

protected:
    void Start() override;
    void Update(float dt) override;
};
