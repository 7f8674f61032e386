#pragma once
// The rooms of one server process, kept in its memory. Rooms live in shards by their
// token, each behind its own lock, so the checks and calls of different rooms (nearly
// all the traffic) do not wait for each other. What spans rooms (room names, the open
// random rooms, which room each player is in) sits in a small directory behind a lock of
// its own, and joins (which match players across rooms) go one at a time.
//
// Locks are taken in one order only: the join lock, then a shard's, then the directory's.
#include <array>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "server/model/RoomStore.h"
#include "server/model/StringHash.h"

namespace server {

class MemoryRoomStore final : public RoomStore {
public:
    explicit MemoryRoomStore(RoomOptions options = {});

    RoomOutcome<JoinedRoom> Join(const RoomJoin& wanted) override;
    RoomOutcome<std::vector<RoomEvent>> Check(std::string_view room, std::int64_t playerId) override;
    RoomOutcome<std::monostate> Call(std::string_view room, std::int64_t sender, Receivers receivers,
                                     std::string value) override;
    RoomOutcome<std::monostate> Leave(std::string_view room, std::int64_t playerId) override;
    void Sweep() override;
    RoomCounts Counts() override;
    std::optional<int> FactorOf(std::string_view room, std::int64_t playerId) override;
    bool IsInRoom(std::int64_t playerId) override;

private:
    struct Member {
        RoomPlayer player;
        int factor = 1;
        std::int64_t lastCheck = 0;
        std::deque<RoomEvent> queue;
        std::size_t queuedCalls = 0;
        std::size_t queuedBytes = 0;
    };
    struct Room {
        std::string token;
        std::string name;
        bool named = false;
        int maxPlayers = 2;
        bool open = true;
        std::uint64_t serial = 0;  // order of making, for "oldest waiting first"
        std::vector<Member> members;
    };
    using DropKey = std::pair<std::string, std::int64_t>;  // room token, player id
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Room, StringHash, std::equal_to<>> rooms;  // by token
        std::unordered_map<std::int64_t, std::string> roomOf;                        // member -> token
        std::set<std::pair<std::int64_t, std::int64_t>> byLastCheck;                 // (last check, player)
        std::map<DropKey, std::int64_t> dropped;                                     // notice kept until
        std::multimap<std::int64_t, DropKey> dropExpiry;
    };
    static constexpr std::size_t kShards = 16;

    RoomOptions options_;
    std::mutex joinMutex_;
    std::array<Shard, kShards> shards_;

    std::mutex directoryMutex_;
    std::uint64_t nextSerial_ = 1;
    std::unordered_map<std::string, std::string> named_;                      // name -> token
    std::map<int, std::set<std::pair<std::uint64_t, std::string>>> waiting_;  // open random rooms by size
    std::unordered_map<std::int64_t, std::string> roomOf_;                    // player -> token

    std::int64_t Now() const;
    Shard& ShardOf(std::string_view token);
    // The rest hold the shard's lock.
    void SweepShard(Shard& shard, std::int64_t now);
    // Removes the player from its room in the shard, tells the others, and removes the
    // room once empty.
    void RemoveMember(Shard& shard, std::int64_t playerId, bool keepNotice, std::int64_t now);
    Member* FindMember(Shard& shard, std::string_view room, std::int64_t playerId, Room** roomOut);
    // Adds the joining player to the room and answers the join.
    JoinedRoom Enter(Shard& shard, Room& room, const RoomJoin& wanted, std::int64_t now);
    static void Push(Member& member, std::string_view type, std::string value);
};

}  // namespace server
