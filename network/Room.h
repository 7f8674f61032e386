#pragma once
// The room the local player is in: its size, name and token, the players in order of
// arrival, and a delayed leave that may be pending.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "network/Player.h"

namespace NetworkHandler {

class Room {
public:
    Room(int32_t maxPlayers, std::string name, std::string token, bool open);

    int32_t MaxPlayers = 0;
    std::string Name;
    std::string Token;
    bool isOpen = true;
    std::vector<Player> Players;

    // Appends the player; raises OnOpponentJoined unless it is the local player.
    void AddPlayer(const Player& player);
    std::optional<Player> RemovePlayer(int32_t id);
    // Leaves whatever room the multiplayer state holds now (this object may go with it).
    void leave();
    static void LeaveCurrent();
    // Leaves after `delay` seconds, unless a delayed leave of this room is pending already.
    void leaveAfterWhile(float delay);

    bool HasPendingLeave() const { return pendingLeave_.Running(); }

private:
    engine::TaskHandle pendingLeave_;
};

}  // namespace NetworkHandler
