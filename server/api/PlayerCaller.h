#pragma once
// The opening checks of the player-state endpoints: the game, the login token, and the
// player-state storage being there.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "server/api/ApiContext.h"
#include "server/api/Request.h"

namespace server {

struct PlayerCaller {
    std::int64_t accountId = 0;
    PlayerStateStore& store;
};

std::variant<PlayerCaller, Reply> CheckPlayerCaller(const Request& request, ApiContext& context);

// A required short name field (a slot, a timer, a catalogue): nullopt when it is fine.
std::optional<Reply> CheckName(const Request& request, std::string_view field, std::size_t maxBytes = 128);

// The ISO-8601 UTC text of Unix seconds.
std::string IsoUtc(std::int64_t seconds);

}  // namespace server
