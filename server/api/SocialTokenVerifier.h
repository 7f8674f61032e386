#pragma once
// Asks the social network whether an access token is live and was issued to a profile.
// A social login links a device to whatever profile id it names, so the backend must not
// take that id on the client's word: it needs the network's own answer. The sandbox
// network this process hosts answers by a lookup in its store; a deployment against a
// real network installs a verifier that asks that network.
#include <cstdint>
#include <string_view>

namespace server {

enum class SocialTokenVerdict {
    Belongs,      // live, and the profile's
    Refused,      // unknown, expired, revoked or another profile's: the network does not vouch
    Unavailable,  // the network could not be asked; nothing can be said about the token
};

class SocialTokenVerifier {
public:
    virtual ~SocialTokenVerifier() = default;
    // Called from the server's workers at the same time: implementations are thread-safe.
    virtual SocialTokenVerdict Verify(std::string_view profileId, std::string_view accessToken,
                                      std::int64_t now) = 0;
};

}  // namespace server
