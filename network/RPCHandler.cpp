/*
 * Sends queued calls one at a time and runs the handlers of received ones. ManualRPC appends to
 * the outbox, SendFront posts the front call, and OnSent removes it on success or starts
 * ResendAfter, which returns to SendFront. The front call stays queued until it succeeds or is
 * given up, unless DropPendingCalls clears the outbox and raises outboxRound, so that older
 * replies and resends stop there. Dispatch goes the other way, from a received text to a
 * registered handler.
 */
#include "network/RPCHandler.h"

#include "network/Game.h"
#include "platform/Log.h"

namespace NetworkHandler {

using namespace Tovaro::BaaS;

RPCState& RPCState::Get() { return engine::RunService<RPCState>(); }

void RPCHandler::ManualRPC(std::string method, std::string receivers, std::vector<RPCArgument> arguments) {
    if (!Game::connected()) {
        platform::Log::Warning("Cannot send RPCs if not connected");
        return;
    }
    RPCState& state = RPCState::Get();
    state.outbox.push_back(RPCState::Call{std::move(method), std::move(receivers), std::move(arguments)});
    // While sending is set, a reply or a waiting resend is due to call SendFront, so starting here
    // would post the front call twice.
    if (!state.sending) SendFront();
}

void RPCHandler::DropPendingCalls() {
    RPCState& state = RPCState::Get();
    ++state.outboxRound;
    state.outbox.clear();
    state.sending = false;
}

void RPCHandler::SendFront() {
    RPCState& state = RPCState::Get();
    state.sending = false;
    if (state.outbox.empty()) return;
    if (!Game::connected()) {
        DropPendingCalls();
        return;
    }
    const RPCState::Call& call = state.outbox.front();
    ManualRPCRequest request;
    if (const auto& room = Game::room()) request.Room = room->Token;
    request.MethodName = call.method;
    request.Receivers = call.receivers;
    request.Params = PackArguments(call.arguments).ToJson();
    // Set before the request, so that if a reply came inside the call below, the flag it clears
    // would not be overwritten.
    state.sending = true;
    API::ManualRPC(request, [round = state.outboxRound](const ManualRPCResult& result) { OnSent(round, result); });
}

void RPCHandler::OnSent(std::uint64_t round, const ManualRPCResult& result) {
    RPCState& state = RPCState::Get();
    if (round != state.outboxRound || state.outbox.empty()) return;
    RPCState::Call& call = state.outbox.front();
    if (!result.isError) {
        state.outbox.pop_front();
        SendFront();
        return;
    }
    const std::string params = PackArguments(call.arguments).ToJson();
    platform::Log::Warning("ManualRPC Error :{}; Parameter: {}", ErrorName(result.Error), params);
    // Only a call lost on the way may yet go through; one the backend refused gets one
    // more try, in case the refusal was the backend's passing trouble.
    const bool lost = result.Error == Error::InternetConnection || result.Error == Error::ServiceNotAvailable;
    // With resends counted from 0, a call that keeps getting lost is tried 6 times and a refused
    // one 2 times. The count is shared: after 2 losses a refusal gives up at once, since 2 is not
    // below 1.
    if (call.resends < (lost ? TransportResends : RefusedResends)) {
        ++call.resends;
        // The sending flag stays true during the wait, so calls made meanwhile queue behind this
        // one.
        Game::StartTask(ResendAfter(ResendDelaySeconds, round));
        return;
    }
    platform::Log::Warning("ManualRPC {} given up after {} tries", call.method, call.resends + 1);
    state.outbox.pop_front();
    SendFront();
}

engine::Task<> RPCHandler::ResendAfter(float delay, std::uint64_t round) {
    co_await engine::Wait(delay);
    if (round == RPCState::Get().outboxRound) SendFront();
}

engine::Task<> RPCHandler::ManualRPCAfterWhile(float delay, std::string method, std::string receivers,
                                               std::vector<RPCArgument> arguments) {
    co_await engine::Wait(delay);
    ManualRPC(std::move(method), std::move(receivers), std::move(arguments));
}

void RPCHandler::OpponenetJoined(const Player& player) {
    if (auto& room = Game::room()) room->AddPlayer(player);
}

void RPCHandler::PlayerDisconnected(int32_t id) {
    auto& room = Game::room();
    if (!room) return;
    // Held by value, so it outlives the room that leave() destroys below before the event is
    // raised.
    std::optional<Player> removed = room->RemovePlayer(id);
    if (id == Game::player().Id) {
        // Set first: leaving then posts nothing, the backend has already let us go.
        Game::connected() = false;
        room->leave();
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
        // Turns a failed read into a non-object, so bad JSON and bad fields share the warning
        // below.
        if (!fields.Ok()) json = nullptr;
    }
    if (!json.is_object()) {
        platform::Log::Warning("manual RPC skipped: unreadable call {}", value);
        return false;
    }
    const auto& handlers = RPCState::Get().handlers;
    auto handler = handlers.find(call.m);
    if (handler == handlers.end()) {
        platform::Log::Warning("manual RPC skipped: no handler named \"{}\"", call.m);
        return false;
    }
    std::string problem;
    auto values = UnpackArguments(call, problem);
    // Either step fills problem: unpacking, or the registered wrapper when the count or types
    // differ from the handler's.
    if (!values || !handler->second(*values, problem)) {
        platform::Log::Warning("manual RPC \"{}\" skipped: {}", call.m, problem);
        return false;
    }
    return true;
}

}  // namespace NetworkHandler
