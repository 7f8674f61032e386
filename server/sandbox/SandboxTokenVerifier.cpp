#include "server/sandbox/SandboxTokenVerifier.h"

#include <charconv>
#include <string>
#include <optional>

#include "server/crypto/Digest.h"

namespace server::sandbox {
namespace {

// Sandbox profile ids are the accounts' ids in plain decimal, as the graph writes them.
std::optional<std::int64_t> AccountId(std::string_view text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v <= 0) return std::nullopt;
    if (std::to_string(v) != text) return std::nullopt;  // "007" names no profile
    return v;
}

}  // namespace

SocialTokenVerdict SandboxTokenVerifier::Verify(std::string_view profileId, std::string_view accessToken,
                                                std::int64_t now) {
    const auto account = AccountId(profileId);
    if (!account || accessToken.empty()) return SocialTokenVerdict::Refused;
    // The network keeps token digests only; the same digest finds the token here.
    auto owner = store_.TokenAccount(ToHex(Sha256(accessToken)), now);
    if (!owner) return SocialTokenVerdict::Unavailable;
    return *owner && **owner == *account ? SocialTokenVerdict::Belongs : SocialTokenVerdict::Refused;
}

}  // namespace server::sandbox
