#pragma once
// The Sign in with Apple stand-in of this machine: one Apple account per device (its
// user id made from the device id unless given), answered after a delay of game time.
// A login can be set to be cancelled or to fail; a revoked account answers Revoked to
// the credential check, any other user id NotFound.
#include <deque>
#include <string>
#include <vector>

#include "platform/apple/AppleSignIn.h"

namespace platform::apple {

enum class SandboxLoginOutcome { Authorize, Cancel, Fail };

struct SandboxAppleOptions {
    UserInfo account;  // userId empty: "sandbox." + the device id
    SandboxLoginOutcome outcome = SandboxLoginOutcome::Authorize;
    std::string failure = "The operation couldn't be completed. (AuthorizationError 1000.)";
    bool revoked = false;
    float delaySeconds = 0.5f;
};

class SandboxAppleSignIn : public AppleSignIn {
public:
    explicit SandboxAppleSignIn(SandboxAppleOptions options);

    void Login(std::function<void(const LoginResult&)> done) override;
    void GetCredentialState(const std::string& userId, std::function<void(CredentialState)> done) override;
    void Pump(float dt) override;

    SandboxAppleOptions& Options() { return options_; }

private:
    struct Due {
        float at;
        std::function<void()> fn;
    };
    void After(float delay, std::function<void()> fn);
    const std::string& UserId();

    SandboxAppleOptions options_;
    float time_ = 0;
    std::deque<Due> due_;
};

}  // namespace platform::apple
