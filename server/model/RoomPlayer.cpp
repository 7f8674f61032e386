/*
 * Builds a member's JSON object; ReadJoined looks up the same keys and falls back to defaults, so
 * rename them in both.
 */
#include "server/model/RoomPlayer.h"

namespace server {

nlohmann::ordered_json ToJson(const RoomPlayer& player) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["BaseId"] = player.baseId;
    out["Id"] = player.id;
    out["DisplayName"] = player.displayName;
    out["Avatar"] = player.avatar;
    out["Rank"] = player.rank;
    out["isMasterClient"] = player.isMasterClient;
    return out;
}

}  // namespace server
