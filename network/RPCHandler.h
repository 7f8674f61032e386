#pragma once
// Remote calls: sending one to the other players of the room (re-sent until it goes
// through while connected), the named handlers incoming calls are dispatched to, and the
// events of players joining and leaving.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/Task.h"
#include "network/Player.h"
#include "network/RPCArgument.h"

namespace NetworkHandler {

class RPCHandler {
public:
    RPCHandler() = delete;

    static inline engine::Event<const Player&> OnOpponentJoined;
    // The player removed from the room, absent when nobody there had that id.
    static inline engine::Event<const std::optional<Player>&> OnOpponentDissconnected;
    static inline engine::Event<const std::optional<Player>&> OnPlayerDissconnected;

    // receivers: "All" (the sender too) or "Others".
    static void ManualRPC(std::string method, std::string receivers, std::vector<RPCArgument> arguments = {});
    static engine::Task<> ManualRPCAfterWhile(float delay, std::string method, std::string receivers,
                                              std::vector<RPCArgument> arguments = {});

    static void OpponenetJoined(const Player& player);
    static void PlayerDisconnected(int32_t id);

    // The game's remote calls by name. A handler takes int32_t and std::string values in
    // the order the call carries them; a call of another shape is skipped with a warning.
    template <class... Args>
    static void Register(std::string name, std::function<void(Args...)> handler) {
        handlers_[std::move(name)] = [handler = std::move(handler)](const std::vector<RPCArgument>& values,
                                                                    std::string& problem) {
            return Invoke<Args...>(handler, values, problem, std::index_sequence_for<Args...>{});
        };
    }
    static void Unregister(const std::string& name) { handlers_.erase(name); }
    static void UnregisterAll() { handlers_.clear(); }
    // Reads a "manual" event's value and calls its handler; false (with a warning) when
    // it names no handler or its values do not fit.
    static bool Dispatch(const std::string& value);

private:
    using Erased = std::function<bool(const std::vector<RPCArgument>&, std::string&)>;
    static inline std::map<std::string, Erased, std::less<>> handlers_;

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
