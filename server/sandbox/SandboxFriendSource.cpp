/*
 * Gathers a profile's friends into one set of id texts, reading the store page by page with the
 * last id seen as the cursor.
 */
#include "server/sandbox/SandboxFriendSource.h"

#include <string>

#include "server/sandbox/ProfileId.h"
#include "server/sandbox/SandboxNetwork.h"

namespace server::sandbox {

std::optional<std::unordered_set<std::string>> SandboxFriendSource::FriendsOf(std::string_view profileId) {
    std::unordered_set<std::string> out;
    const auto account = ProfileAccountId(profileId);
    if (!account) return out;  // not a profile of this network: nobody's friend
    std::int64_t after = 0;
    for (;;) {
        auto page = store_.Friends(*account, after, SandboxNetwork::kMaxFriendsPage);
        // A store failure gives no set at all, unlike the empty set of a profile without friends.
        if (!page) return std::nullopt;
        for (const auto& f : *page) out.insert(std::to_string(f.id));
        // A short page is the last. A full page is never empty, so back() below is valid.
        if (page->size() < SandboxNetwork::kMaxFriendsPage) return out;
        after = page->back().id;
    }
}

}  // namespace server::sandbox
