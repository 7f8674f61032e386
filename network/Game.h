#pragma once
// The multiplayer face of the run: the local player, its room and whether it is
// connected (lookups into the running engine's NetworkState), the join that sets them up
// and the polling loop that keeps them current. Everything runs on the main thread as
// frame tasks of one persistent host.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/TaskHost.h"
#include "modules/baas/API.h"
#include "network/NetworkState.h"
#include "network/Player.h"
#include "network/Room.h"

namespace NetworkHandler {

class Game {
public:
    Game() = delete;

    static Player& player() { return NetworkState::Get().player; }
    static std::optional<Room>& room() { return NetworkState::Get().room; }
    static bool& connected() { return NetworkState::Get().connected; }

    // Back to idle without telling the backend.
    static void Initialize();
    // Joins a room; on success the room is set up, polling starts, then `callback` runs.
    static void JoinRoom(const Tovaro::BaaS::JoinRoomRequest& request,
                         Tovaro::BaaS::ProcessApiCallback<Tovaro::BaaS::JoinRoomResult> callback);
    // One turn of the polling loop; each turn starts the next when its reply comes.
    // There is one loop per join: joining again or leaving ends the one before, and a
    // reply that comes back after that is dropped.
    static engine::Task<> checkForRPCS();
    // Ends the polling loop of the current join (leaving calls it).
    static void StopPolling();
    // Tells the backend the local player leaves the current room; the reply is ignored.
    static void Disconnect();

    // Runs a task on the host that outlives scenes (the module host unless the game
    // state installs itself with SetTaskHost). Empty handle when there is none.
    static engine::TaskHandle StartTask(engine::Task<> task);
    static void SetTaskHost(std::function<engine::TaskHost*()> host) { NetworkState::Get().taskHost = std::move(host); }

private:
    static void OnJoined(const Tovaro::BaaS::JoinRoomResult& result);
    static void StartPolling();
    static engine::Task<> Turn(std::uint64_t round);
    static void OnChecked(std::uint64_t round, double startedAt, const Tovaro::BaaS::RPCCheckResult& result);
};

}  // namespace NetworkHandler
