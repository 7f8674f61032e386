#pragma once
// Multiplayer rooms: who is in which room and the events waiting for each member until
// its next check. The handlers only see this interface, so a store shared by several
// server processes can stand in for the in-memory one. Implementations are safe to call
// from every worker thread at once.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/model/RoomPlayer.h"

namespace server {

struct RoomOptions {
    // A member that has not checked for this long leaves its room.
    std::chrono::milliseconds dropAfter{10'000};
    // How long a dropped member can still learn, from its next check, that it was dropped.
    std::chrono::milliseconds dropNoticeKept{60'000};
    // Remote calls waiting for one member; a call that does not fit is refused whole.
    std::size_t maxQueuedCalls = 256;
    std::size_t maxQueuedBytes = 64 * 1024;
    // The largest room a join may ask for.
    int maxPlayersLimit = 8;
    // Monotonic milliseconds; the steady clock when empty. Tests drive their own.
    std::function<std::int64_t()> clockMs;
};

// One queued event as the client reads it: the kind and its data as text.
struct RoomEvent {
    std::string type;
    std::string value;
};

namespace room_events {
inline constexpr std::string_view kJoined = "player.joined";
inline constexpr std::string_view kDisconnected = "player.disconnected";
inline constexpr std::string_view kManual = "manual";
}  // namespace room_events

struct RoomJoin {
    RoomPlayer player;  // its isMasterClient is decided by the store
    int maxPlayers = 2;
    std::optional<std::string> name;  // absent: any open room for maxPlayers
    int factor = 1;
};

struct JoinedRoom {
    std::string token;
    std::string name;
    int maxPlayers = 0;
    bool isOpen = false;
    std::vector<RoomPlayer> players;  // in order of arrival, the caller last
    bool isMaster = false;
};

enum class RoomRefusal {
    NotMember,          // no such room, or the caller is not in it
    Full,               // the named room has all its players
    OtherSize,          // the named room was made for another number of players
    QueueFull,          // a receiver has too much waiting
    NoRandomness,       // no room token could be made
    Unavailable,        // the shared room store could not be reached
};

enum class Receivers { All, Others };

template <class T>
using RoomOutcome = std::variant<T, RoomRefusal>;
// Gets an operation's outcome once: on the calling thread before the call returns, or
// later on the store's own thread once the shared store answered.
template <class T>
using RoomDone = std::function<void(RoomOutcome<T>)>;

struct RoomCounts {
    std::size_t rooms = 0;
    std::size_t members = 0;
};

class RoomStore {
public:
    virtual ~RoomStore() = default;

    // A player is in one room at a time: joining leaves the room it was in.
    virtual RoomOutcome<JoinedRoom> Join(const RoomJoin& wanted) = 0;
    // The events queued for the member since its previous check, oldest first; each is
    // handed out once. Checking is what keeps a member in its room.
    virtual RoomOutcome<std::vector<RoomEvent>> Check(std::string_view room, std::int64_t playerId) = 0;
    // Queues a "manual" event with `value` for the receivers, for all of them or none.
    virtual RoomOutcome<std::monostate> Call(std::string_view room, std::int64_t sender, Receivers receivers,
                                             std::string value) = 0;
    virtual RoomOutcome<std::monostate> Leave(std::string_view room, std::int64_t playerId) = 0;
    // The four above without waiting for a shared store: the caller goes on with other
    // requests meanwhile. The store copies what it keeps of the arguments. These defaults
    // make the blocking call.
    virtual void JoinAsync(const RoomJoin& wanted, RoomDone<JoinedRoom> done) { done(Join(wanted)); }
    virtual void CheckAsync(std::string_view room, std::int64_t playerId, RoomDone<std::vector<RoomEvent>> done) {
        done(Check(room, playerId));
    }
    virtual void CallAsync(std::string_view room, std::int64_t sender, Receivers receivers, std::string value,
                           RoomDone<std::monostate> done) {
        done(Call(room, sender, receivers, std::move(value)));
    }
    virtual void LeaveAsync(std::string_view room, std::int64_t playerId, RoomDone<std::monostate> done) {
        done(Leave(room, playerId));
    }
    // Drops the members whose last check is too old. Every call above sweeps first, so a
    // silent member is gone before anybody can see it still there.
    virtual void Sweep() = 0;
    virtual RoomCounts Counts() = 0;
    // The prize factor a member joined with, while it is in that room.
    virtual std::optional<int> FactorOf(std::string_view room, std::int64_t playerId) = 0;
    // Whether the player is in any room now (busy for a friend's challenge).
    virtual bool IsInRoom(std::int64_t playerId) = 0;
};

}  // namespace server
