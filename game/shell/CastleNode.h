#pragma once
// The map node the player stands on and its running number on the whole path, which the
// header shows, the backend's player data carries and the simulated opponent's strength
// follows.
#include <string_view>

#include "modules/store/UpgradeVG.h"

class CastleNode {
public:
    // The equipped node of "CastleNodes", else its first; null when there is none.
    static Tovaro::Store::UpgradeVG* Current();
    // "node_3_7" -> 27: the node's running number on the whole path; 0 for other names.
    static int Order(std::string_view name);
    // The running number of Current(), 0 without one.
    static int CurrentOrder();
    // The header's castle text := CurrentOrder().
    static void RefreshHeader();
};
