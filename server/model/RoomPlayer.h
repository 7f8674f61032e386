#pragma once
// A room member as the other players see it, and its JSON object on the wire (the
// "Players" of a join and the value of a "player.joined" event).
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace server {

struct RoomPlayer {
    std::int64_t id = 0;
    std::int64_t baseId = 0;
    std::string displayName;
    std::string avatar;
    int rank = 0;
    bool isMasterClient = false;
};

nlohmann::ordered_json ToJson(const RoomPlayer& player);

}  // namespace server
