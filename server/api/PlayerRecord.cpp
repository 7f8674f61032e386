/*
 * Builds the wire form of a player's stored game data, shared so that its key names stay the same
 * in every reply.
 */
#include "server/api/PlayerRecord.h"

namespace server {

Json PlayerDataJson(const std::optional<PlayerData>& data) {
    Json out = Json::object();
    if (!data) return out;
    out["castle_node"] = data->castleNode;
    // SetPlayerData reads the same spelling, so the key must change in both places or not at all.
    out["persoal_score"] = data->personalScore;
    return out;
}

}  // namespace server
