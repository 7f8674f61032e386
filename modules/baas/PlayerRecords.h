#pragma once
// A backend account as other players see it, and the per-game data the game keeps with
// it at the backend (the map position and the personal-challenge record).
#include <cstdint>
#include <string>

#include "modules/baas/Result.h"

namespace Tovaro::BaaS {

// Empty base of the per-game player data; replies may carry it, nothing reads it.
struct playerData {
    void Read(JsonFields&) {}
};

struct VornaPlayerData : playerData {
    std::string castle_node;  // "node_<castle>_<node>"
    float persoal_score = 0;

    void Read(JsonFields& f) { f("castle_node", castle_node)("persoal_score", persoal_score); }
    // {"castle_node":"node_2_4", "persoal_score":35}: the form field "Data".
    std::string ToJsonText() const;
};

struct player {
    std::string BaseId;
    std::string Id;
    std::string ProfileId;
    std::string DisplayName;
    std::string Avatar;
    std::string Token;
    int32_t Rank = 0;
    playerData Data;
    bool isOnline = false;
    int32_t lastActiveSince = 0;  // minutes
    bool isAvailable = false;

    void Read(JsonFields& f) {
        f("BaseId", BaseId)("Id", Id)("ProfileId", ProfileId)("DisplayName", DisplayName)("Avatar", Avatar)(
            "Token", Token)("Rank", Rank)("Data", Data)("isOnline", isOnline)("lastActiveSince", lastActiveSince)(
            "isAvailable", isAvailable);
    }
};

}  // namespace Tovaro::BaaS
