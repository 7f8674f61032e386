#pragma once
// The multiplayer state of the process: the local player, its room and whether it is
// connected, the join that sets them up and the polling loop that keeps them current.
// Everything runs on the main thread as frame tasks of one persistent host.
#include <functional>
#include <optional>

#include "engine/TaskHost.h"
#include "modules/baas/API.h"
#include "network/Player.h"
#include "network/Room.h"

namespace NetworkHandler {

class Game {
public:
    Game() = delete;

    static inline Player player;
    static inline std::optional<Room> room;
    static inline bool connected = false;

    // Back to idle without telling the backend.
    static void Initialize();
    // Joins a room; on success the room is set up, polling starts, then `callback` runs.
    static void JoinRoom(const Tovaro::BaaS::JoinRoomRequest& request,
                         Tovaro::BaaS::ProcessApiCallback<Tovaro::BaaS::JoinRoomResult> callback);
    // One turn of the polling loop; each turn starts the next when its reply comes.
    static engine::Task<> checkForRPCS();
    // Tells the backend the local player leaves the current room; the reply is ignored.
    static void Disconnect();

    // Runs a task on the host that outlives scenes (the module host unless the game
    // state installs itself with SetTaskHost). Empty handle when there is none.
    static engine::TaskHandle StartTask(engine::Task<> task);
    static void SetTaskHost(std::function<engine::TaskHost*()> host) { taskHost_ = std::move(host); }

private:
    static inline std::function<engine::TaskHost*()> taskHost_;
    static void OnJoined(const Tovaro::BaaS::JoinRoomResult& result);
    static void OnChecked(double startedAt, const Tovaro::BaaS::RPCCheckResult& result);
};

}  // namespace NetworkHandler
