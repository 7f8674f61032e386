#pragma once
// Remote calls: sending them to the other players of the room (one at a time, in the
// order they were made; a failed one is sent again before the next goes, within a
// bound), the named handlers incoming calls are dispatched to, and the events of players
// joining and leaving. A static face over the running engine's RPCState.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/RunServices.h"
#include "engine/Task.h"
#include "modules/baas/NetworkRecords.h"
#include "network/Player.h"
#include "network/RPCArgument.h"
#include "network/RPCState.h"

namespace NetworkHandler {

class RPCHandler {
public:
    RPCHandler() = delete;

    static constexpr engine::ServiceEvent<RPCState, &RPCState::OnOpponentJoined> OnOpponentJoined{};
    // The player removed from the room, absent when nobody there had that id.
    static constexpr engine::ServiceEvent<RPCState, &RPCState::OnOpponentDissconnected> OnOpponentDissconnected{};
    static constexpr engine::ServiceEvent<RPCState, &RPCState::OnPlayerDissconnected> OnPlayerDissconnected{};

    // How often a failed call is sent again before it is given up: a call the backend
    // refused (a room it no longer knows, say) once, one lost on the way a few times.
    static constexpr int RefusedResends = 1;
    static constexpr int TransportResends = 5;
    static constexpr float ResendDelaySeconds = 0.5f;

    // receivers: "All" (the sender too) or "Others". Queued behind the calls still
    // under way, so the room hears them in the order they were made.
    static void ManualRPC(std::string method, std::string receivers, std::vector<RPCArgument> arguments = {});
    static engine::Task<> ManualRPCAfterWhile(float delay, std::string method, std::string receivers,
                                              std::vector<RPCArgument> arguments = {});

    // Calls made and not yet through (the one under way included).
    static std::size_t PendingCalls() { return RPCState::Get().outbox.size(); }
    // Forgets the calls not yet through: they were meant for a room that is left.
    static void DropPendingCalls();

    static void OpponenetJoined(const Player& player);
    static void PlayerDisconnected(int32_t id);

    // The game's remote calls by name. A handler takes int32_t and std::string values in
    // the order the call carries them; a call of another shape is skipped with a warning.
    template <class... Args>
    static void Register(std::string name, std::function<void(Args...)> handler) {
        RPCState::Get().handlers[std::move(name)] = [handler = std::move(handler)](
                                                        const std::vector<RPCArgument>& values, std::string& problem) {
            return Invoke<Args...>(handler, values, problem, std::index_sequence_for<Args...>{});
        };
    }
    static void Unregister(const std::string& name) { RPCState::Get().handlers.erase(name); }
    // Reads a "manual" event's value and calls its handler; false (with a warning) when
    // it names no handler or its values do not fit.
    static bool Dispatch(const std::string& value);

private:
    static void SendFront();
    static void OnSent(std::uint64_t round, const Tovaro::BaaS::ManualRPCResult& result);
    static engine::Task<> ResendAfter(float delay, std::uint64_t round);

    template <class... Args, std::size_t... I>
    static bool Invoke(const std::function<void(Args...)>& handler, const std::vector<RPCArgument>& values,
                       std::string& problem, std::index_sequence<I...>) {
        if (values.size() != sizeof...(Args)) {
            problem = "it takes " + std::to_string(sizeof...(Args)) + " values, the call carries " +
                      std::to_string(values.size());
            return false;
        }
        if (!(std::holds_alternative<Args>(values[I]) && ...)) {
            problem = "the values' types do not match the handler's";
            return false;
        }
        handler(std::get<Args>(values[I])...);
        return true;
    }
};

}  // namespace NetworkHandler
