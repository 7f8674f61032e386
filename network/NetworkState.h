#pragma once
// The multiplayer state of one run: the local player, its room, whether it is connected,
// the host its tasks run on and the polling loop of the current join. A service of the
// running engine (engine/RunServices.h) behind the static face of Game, so every engine
// (each test builds its own) starts idle with an empty player.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/TaskHost.h"
#include "network/Player.h"
#include "network/Room.h"

namespace NetworkHandler {

struct NetworkState {
    Player player;
    std::optional<Room> room;
    bool connected = false;

    // The persistent object multiplayer tasks run on; the module host when unset.
    std::function<engine::TaskHost*()> taskHost;
    // Counts joins and leaves: a turn or a reply of an older count belongs to a loop that
    // has ended.
    std::uint64_t pollingRound = 0;
    engine::TaskHandle polling;

    // The running engine's; made on first use.
    static NetworkState& Get();
};

}  // namespace NetworkHandler
