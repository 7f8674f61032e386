/*
 * Writes a player's map position and personal-challenge score as one JSON text, under the keys
 * VornaPlayerData::Read looks up.
 */
#include "modules/baas/PlayerRecords.h"

#include "platform/Json.h"

namespace Tovaro::BaaS {

std::string VornaPlayerData::ToJsonText() const {
    platform::Json data = platform::Json::object();
    data["castle_node"] = castle_node;
    data["persoal_score"] = persoal_score;
    return platform::WriteJson(data);
}

}  // namespace Tovaro::BaaS
