#pragma once
// The remote calls of one run: the events of players joining and leaving, the calls
// still to be sent and the game's handlers by name. A service of the running engine
// (engine/RunServices.h) behind the static face of RPCHandler, so every engine starts
// with no listener, no pending call and no handler.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "network/Player.h"
#include "network/RPCArgument.h"

namespace NetworkHandler {

struct RPCState {
    engine::Event<const Player&> OnOpponentJoined;
    // The player removed from the room, absent when nobody there had that id.
    engine::Event<const std::optional<Player>&> OnOpponentDissconnected;
    engine::Event<const std::optional<Player>&> OnPlayerDissconnected;

    struct Call {
        std::string method;
        std::string receivers;
        std::vector<RPCArgument> arguments;
        int resends = 0;
    };
    // The front call is the one under way; a reply or a resend of an older round belongs
    // to calls that were dropped.
    std::deque<Call> outbox;
    bool sending = false;
    std::uint64_t outboxRound = 0;

    // Takes the call's values, or tells in problem why they do not fit.
    using Handler = std::function<bool(const std::vector<RPCArgument>&, std::string& problem)>;
    std::map<std::string, Handler, std::less<>> handlers;

    // The running engine's; made on first use.
    static RPCState& Get();
};

}  // namespace NetworkHandler
