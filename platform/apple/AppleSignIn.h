#pragma once
// Sign in with Apple as the game uses it: a login that completes with a credential state
// and the user's information (or an error text, a cancellation among them), and the
// credential state of a user id. Completions run on the main thread, from Pump, never
// inside the call that started them. The machine has no Apple service;
// SandboxAppleSignIn stands in for it, and a real build swaps the implementation.
#include <functional>
#include <string>

namespace platform::apple {

enum class CredentialState { Revoked, Authorized, NotFound, Transferred };
const char* CredentialStateName(CredentialState state);

struct UserInfo {
    std::string userId;
    std::string email;        // may be empty: the user chose not to share it
    std::string displayName;  // may be empty
};

struct LoginResult {
    std::string error;  // empty: success
    CredentialState state = CredentialState::NotFound;
    UserInfo userInfo;
};

class AppleSignIn {
public:
    virtual ~AppleSignIn() = default;
    virtual void Login(std::function<void(const LoginResult&)> done) = 0;
    virtual void GetCredentialState(const std::string& userId, std::function<void(CredentialState)> done) = 0;
    // Moves the service along by the frame's duration and delivers what is due.
    virtual void Pump(float dt) = 0;
};

}  // namespace platform::apple
