#pragma once
// Request and result records of the multiplayer endpoints: joining a room, checking it
// for queued events, sending a remote call and leaving. The room token travels in the
// requests because the multiplayer state that knows it sits above this library.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/baas/Request.h"
#include "modules/baas/Result.h"

namespace Tovaro::BaaS {

// One room member as the backend lists it (the multiplayer layer's Player).
struct RoomPlayer {
    static constexpr std::string_view TypeName = "Player";

    int32_t BaseId = 0;
    int32_t Id = 0;
    std::string DisplayName;
    std::string Avatar;
    int32_t Rank = 0;
    bool isMasterClient = false;

    void Read(JsonFields& f) {
        f("BaseId", BaseId)("Id", Id)("DisplayName", DisplayName)("Avatar", Avatar)("Rank", Rank)(
            "isMasterClient", isMasterClient);
    }
};

struct JoinRoomRequest : request {
    int32_t MaxPlayers = 2;
    std::optional<std::string> RoomName;  // absent: any open room
    // The online match's prize factor (1, or 2 for a double challenge); the match sets it.
    int32_t Factor = 1;
};

struct JoinRoomResult : result {
    static constexpr std::string_view TypeName = "JoinRoomResult";

    int32_t MaxPlayers = 0;
    std::string Token;
    std::string Name;
    bool isOpen = false;
    std::vector<RoomPlayer> Players;
    bool isMasterClient = false;

    void Read(JsonFields& f) {
        result::Read(f);
        f("MaxPlayers", MaxPlayers)("Token", Token)("Name", Name)("isOpen", isOpen)("Players", Players)(
            "isMasterClient", isMasterClient);
    }
};

struct RPCCheckRequest : request {
    // The current room's token; absent when there is no room to check (nothing is sent).
    std::optional<std::string> Room;
};

struct RPCItem {
    static constexpr std::string_view TypeName = "RPCItem";

    std::string Type;
    std::string Value;

    void Read(JsonFields& f) { f("Type", Type)("Value", Value); }
};

struct RPCCheckResult : result {
    static constexpr std::string_view TypeName = "RPCCheckResult";

    std::vector<RPCItem> RPCs;

    void Read(JsonFields& f) {
        result::Read(f);
        f("RPCs", RPCs);
    }
};

struct ManualRPCRequest : request {
    std::optional<std::string> Room;
    std::string MethodName;
    std::string Receivers;  // "All" or "Others"
    std::string Params;     // the JSON of a ManualRPCParametersHolder
};

struct ManualRPCResult : result {
    static constexpr std::string_view TypeName = "ManualRPCResult";
};

struct NetworkDisconnectRequest : request {
    std::optional<std::string> Room;
};

struct NetworkDisconnectResult : result {
    static constexpr std::string_view TypeName = "NetworkDisconnectResult";
};

// The parameters of an outgoing call: each argument's type name and its text.
struct ManualRPCParametersHolder {
    std::vector<std::string> Types;
    std::vector<std::string> Values;

    // {"Types":[...],"Values":[...]}
    std::string ToJson() const;
};

// A call as it comes back in a "manual" event.
struct ManualRPCReceived {
    static constexpr std::string_view TypeName = "ManualRPCReceived";

    std::vector<std::string> psv;  // values
    std::vector<std::string> pst;  // type names
    std::string m;                 // the handler's name

    void Read(JsonFields& f) { f("psv", psv)("pst", pst)("m", m); }
};

}  // namespace Tovaro::BaaS
