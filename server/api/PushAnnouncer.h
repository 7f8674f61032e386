#pragma once
// Announces on a player's device what a friend just did (challenged or alerted them),
// through the push service in ApiConfig::push. Best effort: a player without a linked
// token, or a push service that fails, changes nothing about the request itself.
#include <string_view>

#include "server/api/ApiContext.h"
#include "server/store/SocialStore.h"

namespace server {

namespace push_kind {
inline constexpr std::string_view kChallenge = "challenge";
inline constexpr std::string_view kAlert = "alert";
}  // namespace push_kind

// False only when a message should have gone out and could not (no token is no failure).
bool AnnounceToPlayer(ApiContext& context, const PlayerCard& to, const PlayerCard& from, std::string_view kind,
                      bool isDouble = false);

}  // namespace server
