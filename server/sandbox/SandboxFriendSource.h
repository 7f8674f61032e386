#pragma once
// The friends of a profile as the sandbox network hosted beside the game's endpoints
// keeps them.
#include "server/api/SocialFriendSource.h"
#include "server/sandbox/SandboxStore.h"

namespace server::sandbox {

class SandboxFriendSource : public SocialFriendSource {
public:
    // The store must outlive the source.
    explicit SandboxFriendSource(SandboxStore& store) : store_(store) {}
    std::optional<std::unordered_set<std::string>> FriendsOf(std::string_view profileId) override;

private:
    SandboxStore& store_;
};

}  // namespace server::sandbox
