/*
 * Settles each answer at the moment of the call from options_, then queues it until Pump has moved
 * the clock far enough. Changing the options later therefore does not alter an answer already
 * queued. Login and the credential check share one account and its revoked flag.
 */
#include "platform/apple/SandboxAppleSignIn.h"

#include "platform/DeviceId.h"

namespace platform::apple {

const char* CredentialStateName(CredentialState state) {
    switch (state) {
        case CredentialState::Revoked: return "Revoked";
        case CredentialState::Authorized: return "Authorized";
        case CredentialState::NotFound: return "NotFound";
        case CredentialState::Transferred: break;
    }
    // Also the result for a value outside the enumeration.
    return "Transferred";
}

SandboxAppleSignIn::SandboxAppleSignIn(SandboxAppleOptions options) : options_(std::move(options)) {}

const std::string& SandboxAppleSignIn::UserId() {
    // Filled in once and kept in options_, so later calls and readers of the options see the same
    // id.
    if (options_.account.userId.empty()) options_.account.userId = "sandbox." + DeviceId::Get();
    return options_.account.userId;
}

void SandboxAppleSignIn::After(float delay, std::function<void()> fn) {
    // Kept in order of arrival: every answer has the same delay.
    due_.push_back({time_ + delay, std::move(fn)});
}

void SandboxAppleSignIn::Login(std::function<void(const LoginResult&)> done) {
    LoginResult result;
    switch (options_.outcome) {
        case SandboxLoginOutcome::Authorize:
            result.state = CredentialState::Authorized;
            result.userInfo = options_.account;
            // Set separately because the account copied above may still have an empty id.
            result.userInfo.userId = UserId();
            // Lifted at the call, not on delivery: a credential check made right after this login
            // already answers Authorized.
            options_.revoked = false;
            break;
        case SandboxLoginOutcome::Cancel:
            result.error = "The operation couldn't be completed. (AuthorizationError 1001.)";
            break;
        case SandboxLoginOutcome::Fail:
            // An empty error would read as success, so an empty failure text is replaced.
            result.error = options_.failure.empty() ? "Sign in with Apple failed" : options_.failure;
            break;
    }
    After(options_.delaySeconds, [done = std::move(done), result = std::move(result)] {
        if (done) done(result);
    });
}

void SandboxAppleSignIn::GetCredentialState(const std::string& userId, std::function<void(CredentialState)> done) {
    // The id is compared first, so a foreign id gives NotFound even while the account is revoked.
    const CredentialState state = userId != UserId() ? CredentialState::NotFound
                                  : options_.revoked ? CredentialState::Revoked
                                                     : CredentialState::Authorized;
    After(options_.delaySeconds, [done = std::move(done), state] {
        if (done) done(state);
    });
}

void SandboxAppleSignIn::Pump(float dt) {
    time_ += dt;
    while (!due_.empty() && due_.front().at <= time_) {
        // Taken off the queue before it runs, so a nested Pump cannot run it twice. A callback may
        // queue another answer: with a 0.5 second delay it waits, with zero delay it runs in this
        // same loop.
        auto fn = std::move(due_.front().fn);
        due_.pop_front();
        fn();
    }
}

}  // namespace platform::apple
