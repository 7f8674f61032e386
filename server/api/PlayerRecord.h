#pragma once
// The parts of a player record on the wire that several endpoint groups answer with.
#include <optional>

#include "server/api/Replies.h"
#include "server/store/PlayerStateStore.h"

namespace server {

// The game's player data object: {"castle_node", "persoal_score"}, empty without data.
Json PlayerDataJson(const std::optional<PlayerData>& data);

}  // namespace server
