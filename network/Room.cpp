#include "network/Room.h"

#include <algorithm>
#include <sstream>

#include "network/Game.h"
#include "network/RPCHandler.h"
#include "platform/Log.h"

namespace NetworkHandler {

namespace {

// Free function, not a member: the room it was started on may be gone when it wakes.
// Its pending handle ends with the task. A room joined since (the next match, started
// within the delay) is not the one to leave.
engine::Task<> LeaveAfter(float delay, std::string token) {
    co_await engine::Wait(delay);
    if (const auto& room = Game::room(); room && room->Token != token) {
        platform::Log::Info("The room to leave is gone already");
        co_return;
    }
    Room::LeaveCurrent();
}

}  // namespace

Room::Room(int32_t maxPlayers, std::string name, std::string token, bool open)
    : MaxPlayers(maxPlayers), Name(std::move(name)), Token(std::move(token)), isOpen(open) {}

void Room::AddPlayer(const Player& player) {
    Players.push_back(player);
    if (player.Id != Game::player().Id) RPCHandler::OnOpponentJoined.Invoke(player);
}

std::optional<Player> Room::RemovePlayer(int32_t id) {
    auto it = std::find_if(Players.begin(), Players.end(), [id](const Player& p) { return p.Id == id; });
    if (it == Players.end()) return std::nullopt;
    Player removed = *it;
    Players.erase(it);
    return removed;
}

void Room::leave() { LeaveCurrent(); }

void Room::LeaveCurrent() {
    platform::Log::Info("leave room");
    if (Game::connected() && Game::room()) Game::Disconnect();
    Game::StopPolling();
    RPCHandler::DropPendingCalls();
    Game::connected() = false;
    Game::room().reset();
}

void Room::leaveAfterWhile(float delay) {
    if (pendingLeave_.Running()) return;
    std::ostringstream text;
    text << "Should Leave after while " << delay << "s";
    platform::Log::Info(text.str());
    pendingLeave_ = Game::StartTask(LeaveAfter(delay, Token));
}

}  // namespace NetworkHandler
