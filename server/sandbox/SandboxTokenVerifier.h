#pragma once
// The social-login check against the sandbox network served beside the game's endpoints:
// its store keeps the digests of the access tokens it issued, with their accounts.
#include "server/api/SocialTokenVerifier.h"
#include "server/sandbox/SandboxStore.h"

namespace server::sandbox {

class SandboxTokenVerifier : public SocialTokenVerifier {
public:
    // The store must outlive the verifier.
    explicit SandboxTokenVerifier(SandboxStore& store) : store_(store) {}
    SocialTokenVerdict Verify(std::string_view profileId, std::string_view accessToken, std::int64_t now) override;

private:
    SandboxStore& store_;
};

}  // namespace server::sandbox
