#include "network/RPCHandler.h"

#include "network/Game.h"
#include "platform/Log.h"

namespace NetworkHandler {

using namespace Tovaro::BaaS;

void RPCHandler::ManualRPC(std::string method, std::string receivers, std::vector<RPCArgument> arguments) {
    if (!Game::connected) {
        platform::Log::Warning("Cannot send RPCs if not connected");
        return;
    }
    ManualRPCRequest request;
    if (Game::room) request.Room = Game::room->Token;
    request.MethodName = method;
    request.Receivers = receivers;
    request.Params = PackArguments(arguments).ToJson();
    const std::string params = request.Params;
    API::ManualRPC(request, [method = std::move(method), receivers = std::move(receivers),
                             arguments = std::move(arguments), params](const ManualRPCResult& result) {
        if (!result.isError) return;
        platform::Log::Warning("ManualRPC Error :{}; Parameter: {}", ErrorName(result.Error), params);
        Game::StartTask(ManualRPCAfterWhile(0.5f, method, receivers, arguments));
    });
}

engine::Task<> RPCHandler::ManualRPCAfterWhile(float delay, std::string method, std::string receivers,
                                               std::vector<RPCArgument> arguments) {
    co_await engine::Wait(delay);
    ManualRPC(std::move(method), std::move(receivers), std::move(arguments));
}

void RPCHandler::OpponenetJoined(const Player& player) {
    if (Game::room) Game::room->AddPlayer(player);
}

void RPCHandler::PlayerDisconnected(int32_t id) {
    if (!Game::room) return;
    std::optional<Player> removed = Game::room->RemovePlayer(id);
    if (id == Game::player.Id) {
        // Set first: leaving then posts nothing, the backend has already let us go.
        Game::connected = false;
        Game::room->leave();
        OnPlayerDissconnected.Invoke(removed);
    } else {
        OnOpponentDissconnected.Invoke(removed);
    }
}

bool RPCHandler::Dispatch(const std::string& value) {
    auto json = Json::parse(value, nullptr, false);
    ManualRPCReceived call;
    if (json.is_object()) {
        JsonFields fields(json);
        call.Read(fields);
        if (!fields.Ok()) json = nullptr;
    }
    if (!json.is_object()) {
        platform::Log::Warning("manual RPC skipped: unreadable call {}", value);
        return false;
    }
    auto handler = handlers_.find(call.m);
    if (handler == handlers_.end()) {
        platform::Log::Warning("manual RPC skipped: no handler named \"{}\"", call.m);
        return false;
    }
    std::string problem;
    auto values = UnpackArguments(call, problem);
    if (!values || !handler->second(*values, problem)) {
        platform::Log::Warning("manual RPC \"{}\" skipped: {}", call.m, problem);
        return false;
    }
    return true;
}

}  // namespace NetworkHandler
