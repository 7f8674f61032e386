/*
 * Keeps the local player in touch with a room by polling: JoinRoom records the room in the shared
 * NetworkState, adds its players and starts a turn, a turn sends one check, and OnChecked
 * schedules the next turn before handing the received items to RPCHandler. Joins, leaves and
 * Initialize raise pollingRound through StopPolling, and a turn or reply that carries an older
 * number ends without effect. Handlers may leave the room midway, so the loops over joined players
 * and over received items test the state at each step.
 */
#include "network/Game.h"

#include <charconv>
#include <sstream>

#include "engine/Engine.h"
#include "engine/RunServices.h"
#include "modules/core/TovaroManager.h"
#include "network/RPCHandler.h"
#include "platform/Json.h"
#include "platform/Log.h"

namespace NetworkHandler {

using namespace Tovaro::BaaS;

namespace {

constexpr double kSlowCheckSeconds = 1.5;

double Now() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->Time().realtimeSinceStartup : 0.0;
}

std::optional<Player> ReadPlayer(const std::string& text) {
    auto json = Json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    Player player;
    JsonFields fields(json);
    player.Read(fields);
    if (!fields.Ok()) return std::nullopt;
    return player;
}

// Takes the whole text or nothing: "12" gives 12, while "12x" stops before the end and "" is
// refused, as is a number outside int32_t.
std::optional<int32_t> ReadId(const std::string& text) {
    int32_t id = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, id);
    if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return id;
}

void Act(const RPCItem& item) {
    if (item.Type == "player.joined") {
        if (auto player = ReadPlayer(item.Value))
            RPCHandler::OpponenetJoined(*player);
        else
            platform::Log::Warning("player.joined without a readable player: {}", item.Value);
    } else if (item.Type == "player.disconnected") {
        if (auto id = ReadId(item.Value))
            RPCHandler::PlayerDisconnected(*id);
        else
            platform::Log::Warning("player.disconnected without a readable id: {}", item.Value);
    } else if (item.Type == "manual") {
        RPCHandler::Dispatch(item.Value);
    }
}

}  // namespace

NetworkState& NetworkState::Get() { return engine::RunService<NetworkState>(); }

void Game::Initialize() {
    StopPolling();
    RPCHandler::DropPendingCalls();
    NetworkState& state = NetworkState::Get();
    state.room.reset();
    state.connected = false;
}

engine::TaskHandle Game::StartTask(engine::Task<> task) {
    const auto& taskHost = NetworkState::Get().taskHost;
    engine::TaskHost* host = taskHost ? taskHost() : Tovaro::TovaroManager::Instance();
    if (!host) {
        platform::Log::Warning("NetworkHandler: no persistent object to run multiplayer tasks on");
        return {};
    }
    return host->StartTask(std::move(task));
}

void Game::JoinRoom(const JoinRoomRequest& request, ProcessApiCallback<JoinRoomResult> callback) {
    // The state is set up before the callback, so on success the callback can already use room(),
    // unless an opponent-joined handler has left it; a failed join leaves the current room and its
    // polling as they were.
    API::JoinRoom(request, [callback = std::move(callback)](const JoinRoomResult& result) {
        if (!result.isError) OnJoined(result);
        if (callback) callback(result);
    });
}

void Game::OnJoined(const JoinRoomResult& result) {
    // Calls still waiting were meant for the room before this one.
    RPCHandler::DropPendingCalls();
    NetworkState& state = NetworkState::Get();
    state.player.isMasterClient = result.isMasterClient;
    // Set before the players are added, because AddPlayer raises the opponent event and its
    // handlers may send calls, which ManualRPC refuses while not connected.
    state.connected = true;
    state.room.emplace(result.MaxPlayers, result.Name, result.Token, result.isOpen);
    for (const Player& p : result.Players) {
        platform::Log::Info("JoinRoom.player {}", p.Id);
        // An opponent-joined handler may leave the room at once.
        if (!state.room) break;
        state.room->AddPlayer(p);
    }
    StartPolling();
}

void Game::StartPolling() {
    StopPolling();
    NetworkState& state = NetworkState::Get();
    // StopPolling has just raised the count, so with 4 before, this turn carries 5 and a late
    // reply of round 4 is dropped in OnChecked.
    state.polling = StartTask(Turn(state.pollingRound));
}

void Game::StopPolling() {
    NetworkState& state = NetworkState::Get();
    // Stopping the task does not recall a request already sent; the raised count is what makes its
    // reply be ignored.
    ++state.pollingRound;
    state.polling.Stop();
}

engine::Task<> Game::checkForRPCS() { return Turn(NetworkState::Get().pollingRound); }

engine::Task<> Game::Turn(std::uint64_t round) {
    co_await engine::Wait(1);
    if (!connected()) co_await engine::NextFrame();
    NetworkState& state = NetworkState::Get();
    // A join or leave may have happened during the waits above.
    if (round != state.pollingRound) co_return;
    RPCCheckRequest request;
    if (state.connected && state.room) request.Room = state.room->Token;
    const double startedAt = Now();
    API::RPCCheck(request,
                  [round, startedAt](const RPCCheckResult& result) { OnChecked(round, startedAt, result); });
}

void Game::OnChecked(std::uint64_t round, double startedAt, const RPCCheckResult& result) {
    // The room this reply speaks of was left (and maybe joined again) meanwhile.
    NetworkState& state = NetworkState::Get();
    if (round != state.pollingRound) return;
    const double spent = Now() - startedAt;
    if (spent >= kSlowCheckSeconds) {
        std::ostringstream text;
        text << "RPCCheck.timeSpent " << spent;
        platform::Log::Warning(text.str());
    }
    if (result.isError) platform::Log::Warning("checkForRPCS.Error={}", ErrorName(result.Error));
    // Scheduled before the items are acted on, so a slow handler never delays the next check.
    if (state.connected) state.polling = StartTask(Turn(round));
    // The next turn is already scheduled at this point, so a failed check does not end the
    // polling.
    if (result.isError) return;
    for (const RPCItem& item : result.RPCs) {
        // Once the local player is out, the rest of that room's events concern nobody.
        if (!connected()) break;
        Act(item);
    }
}

void Game::Disconnect() {
    platform::Log::Info("Manually Disconnect");
    NetworkDisconnectRequest request;
    // The token is read from the current room, so this must run before the room is reset, as
    // Room::LeaveCurrent does.
    if (const auto& current = room()) request.Room = current->Token;
    API::NetworkDisconnect(request, nullptr);
}

}  // namespace NetworkHandler
