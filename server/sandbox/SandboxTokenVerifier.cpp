#include "server/sandbox/SandboxTokenVerifier.h"

#include "server/crypto/Digest.h"
#include "server/sandbox/ProfileId.h"

namespace server::sandbox {

SocialTokenVerdict SandboxTokenVerifier::Verify(std::string_view profileId, std::string_view accessToken,
                                                std::int64_t now) {
    const auto account = ProfileAccountId(profileId);
    if (!account || accessToken.empty()) return SocialTokenVerdict::Refused;
    // The network keeps token digests only; the same digest finds the token here.
    auto owner = store_.TokenAccount(ToHex(Sha256(accessToken)), now);
    if (!owner) return SocialTokenVerdict::Unavailable;
    return *owner && **owner == *account ? SocialTokenVerdict::Belongs : SocialTokenVerdict::Refused;
}

}  // namespace server::sandbox
