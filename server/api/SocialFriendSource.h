#pragma once
// Asks the social network who a profile's friends are. The friends list and the map's
// pins name the player's social friends by profile id, and a client could name anyone:
// the backend counts only the profiles the network itself lists as friends of the
// caller's own profile (the one its social login proved with an access token). The
// sandbox network hosted here answers from its friendship records; a deployment against
// a real network installs a source that asks that network.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace server {

class SocialFriendSource {
public:
    virtual ~SocialFriendSource() = default;
    // The friends' profile ids; nullopt when the network could not be asked. Called
    // from the server's workers at the same time: implementations are thread-safe.
    virtual std::optional<std::unordered_set<std::string>> FriendsOf(std::string_view profileId) = 0;
};

}  // namespace server
