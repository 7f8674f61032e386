// The multiplayer operations: join a room, check it, send a remote call, leave it.
#include "modules/baas/API.h"

namespace Tovaro::BaaS {

// GameAndToken fills the fields every caller of it shares, and the room's own three are appended
// to that same form before it is moved into SendRequest.
void API::JoinRoom(const JoinRoomRequest& request, ProcessApiCallback<JoinRoomResult> callback) {
    Parameters p = GameAndToken();
    p.Add("MaxPlayers", request.MaxPlayers).Add("RoomName", request.RoomName).Add("Factor", request.Factor);
    SendRequest<JoinRoomResult>(Url("network/join_room.php"), std::move(p), request, Forward(std::move(callback)));
}

// Without a Room the callback is dropped uncalled, so a caller must not count on an answer to each
// check.
void API::RPCCheck(const RPCCheckRequest& request, ProcessApiCallback<RPCCheckResult> callback) {
    // No room, nothing to ask: the polling loop ends on its own.
    if (!request.Room) return;
    Parameters p = GameAndToken();
    p.Add("Room", request.Room);
    SendRequest<RPCCheckResult>(Url("network/rpc/check.php"), std::move(p), request, Forward(std::move(callback)));
}

// The form starts empty and gets only the player's token, not the GameAndToken pair that JoinRoom
// and RPCCheck begin with.
void API::ManualRPC(const ManualRPCRequest& request, ProcessApiCallback<ManualRPCResult> callback) {
    Parameters p;
    p.Add("Token", PlayerToken())
        .Add("Room", request.Room)
        .Add("MethodName", request.MethodName)
        .Add("Params", request.Params)
        .Add("Receivers", request.Receivers);
    SendRequest<ManualRPCResult>(Url("network/rpc/manual.php"), std::move(p), request, Forward(std::move(callback)));
}

// Built like ManualRPC, from the token and the room alone. Unlike RPCCheck it has no early return,
// so the request goes out even when Room is unset.
void API::NetworkDisconnect(const NetworkDisconnectRequest& request,
                            ProcessApiCallback<NetworkDisconnectResult> callback) {
    Parameters p;
    p.Add("Token", PlayerToken()).Add("Room", request.Room);
    SendRequest<NetworkDisconnectResult>(Url("network/rpc/disconnect.php"), std::move(p), request,
                                         Forward(std::move(callback)));
}

}  // namespace Tovaro::BaaS
