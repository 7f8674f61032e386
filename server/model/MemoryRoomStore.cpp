#include "server/model/MemoryRoomStore.h"

#include <algorithm>

#include "server/crypto/SecureRandom.h"

namespace server {

MemoryRoomStore::MemoryRoomStore(RoomOptions options) : options_(std::move(options)) {}

std::int64_t MemoryRoomStore::Now() const {
    if (options_.clockMs) return options_.clockMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MemoryRoomStore::Push(Member& member, std::string_view type, std::string value) {
    member.queue.push_back(RoomEvent{std::string(type), std::move(value)});
}

void MemoryRoomStore::SweepLocked(std::int64_t now) {
    const std::int64_t limit = options_.dropAfter.count();
    while (!byLastCheck_.empty() && now - byLastCheck_.begin()->first >= limit)
        RemoveLocked(byLastCheck_.begin()->second, true, now);
    while (!dropExpiry_.empty() && dropExpiry_.begin()->first <= now) {
        auto it = dropped_.find(dropExpiry_.begin()->second);
        // A newer notice for the same key carries its own expiry entry.
        if (it != dropped_.end() && it->second <= now) dropped_.erase(it);
        dropExpiry_.erase(dropExpiry_.begin());
    }
}

void MemoryRoomStore::RemoveLocked(std::int64_t playerId, bool keepNotice, std::int64_t now) {
    auto where = roomOf_.find(playerId);
    if (where == roomOf_.end()) return;
    const std::string token = where->second;
    roomOf_.erase(where);
    auto roomIt = rooms_.find(token);
    if (roomIt == rooms_.end()) return;
    Room& room = roomIt->second;
    auto member = std::find_if(room.members.begin(), room.members.end(),
                               [&](const Member& m) { return m.player.id == playerId; });
    if (member == room.members.end()) return;
    byLastCheck_.erase({member->lastCheck, playerId});
    room.members.erase(member);
    for (Member& other : room.members) Push(other, room_events::kDisconnected, std::to_string(playerId));
    if (keepNotice) {
        const std::int64_t until = now + options_.dropNoticeKept.count();
        dropped_[{token, playerId}] = until;
        dropExpiry_.emplace(until, DropKey{token, playerId});
    }
    if (!room.members.empty()) return;
    if (room.named) named_.erase(room.name);
    if (room.open && !room.named) {
        auto sized = waiting_.find(room.maxPlayers);
        if (sized != waiting_.end()) {
            sized->second.erase({room.serial, room.token});
            if (sized->second.empty()) waiting_.erase(sized);
        }
    }
    rooms_.erase(roomIt);
}

MemoryRoomStore::Member* MemoryRoomStore::FindMember(std::string_view room, std::int64_t playerId,
                                                     Room** roomOut) {
    auto where = roomOf_.find(playerId);
    if (where == roomOf_.end() || where->second != room) return nullptr;
    auto roomIt = rooms_.find(where->second);
    if (roomIt == rooms_.end()) return nullptr;
    for (Member& m : roomIt->second.members) {
        if (m.player.id == playerId) {
            if (roomOut) *roomOut = &roomIt->second;
            return &m;
        }
    }
    return nullptr;
}

RoomOutcome<JoinedRoom> MemoryRoomStore::Join(const RoomJoin& wanted) {
    std::lock_guard lock(mutex_);
    const std::int64_t now = Now();
    SweepLocked(now);
    RemoveLocked(wanted.player.id, false, now);

    Room* room = nullptr;
    if (wanted.name) {
        auto found = named_.find(*wanted.name);
        if (found != named_.end()) {
            room = &rooms_.at(found->second);
            if (room->maxPlayers != wanted.maxPlayers) return RoomRefusal::OtherSize;
            if (static_cast<int>(room->members.size()) >= room->maxPlayers) return RoomRefusal::Full;
        }
    } else if (auto sized = waiting_.find(wanted.maxPlayers); sized != waiting_.end() && !sized->second.empty()) {
        room = &rooms_.at(sized->second.begin()->second);
    }
    if (!room) {
        auto token = NewToken();
        if (!token) return RoomRefusal::NoRandomness;
        Room made;
        made.token = *token;
        made.serial = nextSerial_++;
        made.maxPlayers = wanted.maxPlayers;
        made.named = wanted.name.has_value();
        made.name = made.named ? *wanted.name : "random." + std::to_string(made.serial);
        room = &rooms_.emplace(made.token, std::move(made)).first->second;
        if (room->named)
            named_.emplace(room->name, room->token);
        else
            waiting_[room->maxPlayers].emplace(room->serial, room->token);
    }

    dropped_.erase(DropKey{room->token, wanted.player.id});  // back in: an old notice is stale
    Member joining;
    joining.player = wanted.player;
    joining.player.isMasterClient = std::none_of(room->members.begin(), room->members.end(),
                                                 [](const Member& m) { return m.player.isMasterClient; });
    joining.factor = wanted.factor;
    joining.lastCheck = now;
    const std::string joinedValue = ToJson(joining.player).dump();
    for (Member& other : room->members) Push(other, room_events::kJoined, joinedValue);
    room->members.push_back(std::move(joining));
    roomOf_[wanted.player.id] = room->token;
    byLastCheck_.emplace(now, wanted.player.id);

    const bool full = static_cast<int>(room->members.size()) >= room->maxPlayers;
    if (room->named) {
        room->open = !full;
    } else if (full && room->open) {
        // A random room closes for good once a match could start in it.
        room->open = false;
        auto sized = waiting_.find(room->maxPlayers);
        sized->second.erase({room->serial, room->token});
        if (sized->second.empty()) waiting_.erase(sized);
    }

    JoinedRoom out;
    out.token = room->token;
    out.name = room->name;
    out.maxPlayers = room->maxPlayers;
    out.isOpen = room->open;
    for (const Member& m : room->members) out.players.push_back(m.player);
    out.isMaster = out.players.back().isMasterClient;
    return out;
}

RoomOutcome<std::vector<RoomEvent>> MemoryRoomStore::Check(std::string_view room, std::int64_t playerId) {
    std::lock_guard lock(mutex_);
    const std::int64_t now = Now();
    SweepLocked(now);
    Member* member = FindMember(room, playerId, nullptr);
    if (!member) {
        auto notice = dropped_.find(DropKey{std::string(room), playerId});
        if (notice == dropped_.end()) return RoomRefusal::NotMember;
        dropped_.erase(notice);
        // The member was dropped while silent: its next check tells it so, once.
        return std::vector<RoomEvent>{
            RoomEvent{std::string(room_events::kDisconnected), std::to_string(playerId)}};
    }
    byLastCheck_.erase({member->lastCheck, playerId});
    member->lastCheck = now;
    byLastCheck_.emplace(now, playerId);
    std::vector<RoomEvent> events(std::make_move_iterator(member->queue.begin()),
                                  std::make_move_iterator(member->queue.end()));
    member->queue.clear();
    member->queuedCalls = 0;
    member->queuedBytes = 0;
    return events;
}

RoomOutcome<std::monostate> MemoryRoomStore::Call(std::string_view room, std::int64_t sender,
                                                  Receivers receivers, std::string value) {
    std::lock_guard lock(mutex_);
    SweepLocked(Now());
    Room* found = nullptr;
    if (!FindMember(room, sender, &found)) return RoomRefusal::NotMember;
    auto receives = [&](const Member& m) { return receivers == Receivers::All || m.player.id != sender; };
    for (const Member& m : found->members) {
        if (!receives(m)) continue;
        if (m.queuedCalls >= options_.maxQueuedCalls || m.queuedBytes + value.size() > options_.maxQueuedBytes)
            return RoomRefusal::QueueFull;
    }
    for (Member& m : found->members) {
        if (!receives(m)) continue;
        ++m.queuedCalls;
        m.queuedBytes += value.size();
        Push(m, room_events::kManual, value);
    }
    return std::monostate{};
}

RoomOutcome<std::monostate> MemoryRoomStore::Leave(std::string_view room, std::int64_t playerId) {
    std::lock_guard lock(mutex_);
    const std::int64_t now = Now();
    SweepLocked(now);
    if (FindMember(room, playerId, nullptr)) {
        RemoveLocked(playerId, false, now);
        return std::monostate{};
    }
    // Dropped already: leaving is what the player wanted anyway.
    if (dropped_.erase(DropKey{std::string(room), playerId}) > 0) return std::monostate{};
    return RoomRefusal::NotMember;
}

void MemoryRoomStore::Sweep() {
    std::lock_guard lock(mutex_);
    SweepLocked(Now());
}

RoomCounts MemoryRoomStore::Counts() {
    std::lock_guard lock(mutex_);
    SweepLocked(Now());
    return RoomCounts{rooms_.size(), roomOf_.size()};
}

std::optional<int> MemoryRoomStore::FactorOf(std::string_view room, std::int64_t playerId) {
    std::lock_guard lock(mutex_);
    SweepLocked(Now());
    if (Member* m = FindMember(room, playerId, nullptr)) return m->factor;
    return std::nullopt;
}

bool MemoryRoomStore::IsInRoom(std::int64_t playerId) {
    std::lock_guard lock(mutex_);
    SweepLocked(Now());
    return roomOf_.count(playerId) > 0;
}

}  // namespace server
