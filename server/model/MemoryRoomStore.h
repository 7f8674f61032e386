#pragma once
// The rooms of one server process, kept in its memory behind one lock. Rooms are small
// and every operation touches one room, so the lock is held for microseconds.
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "server/model/RoomStore.h"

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

    RoomOptions options_;
    std::mutex mutex_;
    std::uint64_t nextSerial_ = 1;
    std::unordered_map<std::string, Room> rooms_;         // by token
    std::unordered_map<std::string, std::string> named_;  // name -> token
    std::map<int, std::set<std::pair<std::uint64_t, std::string>>> waiting_;  // open random rooms by size
    std::unordered_map<std::int64_t, std::string> roomOf_;                    // player -> token
    std::set<std::pair<std::int64_t, std::int64_t>> byLastCheck_;            // (last check, player)
    std::map<DropKey, std::int64_t> dropped_;                                 // notice kept until
    std::multimap<std::int64_t, DropKey> dropExpiry_;

    std::int64_t Now() const;
    void SweepLocked(std::int64_t now);
    // Removes the player from its room, tells the others, and removes the room once empty.
    void RemoveLocked(std::int64_t playerId, bool keepNotice, std::int64_t now);
    Member* FindMember(std::string_view room, std::int64_t playerId, Room** roomOut);
    static void Push(Member& member, std::string_view type, std::string value);
};

}  // namespace server
