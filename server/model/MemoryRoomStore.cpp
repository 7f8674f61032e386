/*
 * Keeps game rooms, their members and each member's queue of events in memory. Rooms are spread
 * over shards by a hash of their token, each shard with its own mutex, while roomOf_, named_ and
 * waiting_ form a directory across shards under directoryMutex_. Locks are taken in the order
 * joinMutex_, one shard, directory; a shard is never locked while the directory is held.
 * Operations sweep a shard before they use it, so silent members are gone before an answer is
 * given. Players learn of joins, departures and calls by draining their queue through Check.
 */
#include "server/model/MemoryRoomStore.h"

#include <algorithm>

#include "server/crypto/SecureRandom.h"

namespace server {

MemoryRoomStore::MemoryRoomStore(RoomOptions options) : options_(std::move(options)) {}

// The steady clock does not jump when the system time is set, so such a change cannot drop
// members. The values are good for differences only.
std::int64_t MemoryRoomStore::Now() const {
    if (options_.clockMs) return options_.clockMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The token alone picks the shard, so a room, its members and its drop notices share one mutex. A
// player's next room may lie in another shard, which is why the directory maps players to tokens.
MemoryRoomStore::Shard& MemoryRoomStore::ShardOf(std::string_view token) {
    return shards_[std::hash<std::string_view>{}(token) % kShards];
}

// Does not touch queuedCalls or queuedBytes: join and disconnect events are queued even for a
// member whose limits for calls are reached.
void MemoryRoomStore::Push(Member& member, std::string_view type, std::string value) {
    member.queue.push_back(RoomEvent{std::string(type), std::move(value)});
}

// The caller must hold the shard's mutex.
void MemoryRoomStore::SweepShard(Shard& shard, std::int64_t now) {
    const std::int64_t limit = options_.dropAfter.count();
    // Entries are ordered by time, so the loop can stop at the first recent one. It moves on
    // because RemoveMember erases the entry at the front. With a limit of 1000 ms, a member last
    // seen at 5000 is dropped from 6000 on.
    while (!shard.byLastCheck.empty() && now - shard.byLastCheck.begin()->first >= limit)
        RemoveMember(shard, shard.byLastCheck.begin()->second, true, now);
    while (!shard.dropExpiry.empty() && shard.dropExpiry.begin()->first <= now) {
        auto it = shard.dropped.find(shard.dropExpiry.begin()->second);
        // A newer notice for the same key carries its own expiry entry.
        if (it != shard.dropped.end() && it->second <= now) shard.dropped.erase(it);
        shard.dropExpiry.erase(shard.dropExpiry.begin());
    }
}

// Takes a player out of the shard and the directory, tells those who stay, and ends the room when
// nobody is left. `keepNotice` is true for silent members alone, so that their next check can be
// told. The caller holds the shard's mutex and must not use a Room or Member reference to them
// afterwards.
void MemoryRoomStore::RemoveMember(Shard& shard, std::int64_t playerId, bool keepNotice, std::int64_t now) {
    auto where = shard.roomOf.find(playerId);
    if (where == shard.roomOf.end()) return;
    // Copied, because the next line destroys the entry it comes from.
    const std::string token = where->second;
    shard.roomOf.erase(where);
    auto roomIt = shard.rooms.find(token);
    if (roomIt == shard.rooms.end()) return;
    Room& room = roomIt->second;
    auto member = std::find_if(room.members.begin(), room.members.end(),
                               [&](const Member& m) { return m.player.id == playerId; });
    if (member == room.members.end()) return;
    // The index key contains lastCheck, so it has to go while the member still exists.
    shard.byLastCheck.erase({member->lastCheck, playerId});
    room.members.erase(member);
    for (Member& other : room.members) Push(other, room_events::kDisconnected, std::to_string(playerId));
    if (keepNotice) {
        const std::int64_t until = now + options_.dropNoticeKept.count();
        // A second drop from the same room overwrites the time; the older entry in dropExpiry
        // stays and is recognised as outdated by SweepShard.
        shard.dropped[{token, playerId}] = until;
        shard.dropExpiry.emplace(until, DropKey{token, playerId});
    }
    const bool empty = room.members.empty();
    {
        std::lock_guard directory(directoryMutex_);
        auto of = roomOf_.find(playerId);
        // The directory entry goes only if it still names this room.
        if (of != roomOf_.end() && of->second == token) roomOf_.erase(of);
        if (empty) {
            if (room.named) {
                auto named = named_.find(room.name);
                if (named != named_.end() && named->second == token) named_.erase(named);
            }
            // Only open random rooms are listed in waiting_; one that filled up was taken off in
            // Enter.
            if (room.open && !room.named) {
                auto sized = waiting_.find(room.maxPlayers);
                if (sized != waiting_.end()) {
                    sized->second.erase({room.serial, room.token});
                    if (sized->second.empty()) waiting_.erase(sized);
                }
            }
        }
    }
    // Comes last, since `room` refers into this entry.
    if (empty) shard.rooms.erase(roomIt);
}

// The pointers returned hold only while the shard stays locked and its rooms and members do not
// change. `roomOut` may be null.
MemoryRoomStore::Member* MemoryRoomStore::FindMember(Shard& shard, std::string_view room, std::int64_t playerId,
                                                     Room** roomOut) {
    auto roomIt = shard.rooms.find(room);
    if (roomIt == shard.rooms.end()) return nullptr;
    for (Member& m : roomIt->second.members) {
        if (m.player.id == playerId) {
            if (roomOut) *roomOut = &roomIt->second;
            return &m;
        }
    }
    return nullptr;
}

// Join calls this with joinMutex_ and the shard's mutex held, after a sweep and once a free place
// is certain; there is no size check here.
JoinedRoom MemoryRoomStore::Enter(Shard& shard, Room& room, const RoomJoin& wanted, std::int64_t now) {
    shard.dropped.erase(DropKey{room.token, wanted.player.id});  // back in: an old notice is stale
    Member joining;
    joining.player = wanted.player;
    // The newcomer becomes master when no present member is: as the first one in, or as the first
    // to enter after the master has gone.
    joining.player.isMasterClient = std::none_of(room.members.begin(), room.members.end(),
                                                 [](const Member& m) { return m.player.isMasterClient; });
    joining.factor = wanted.factor;
    joining.lastCheck = now;
    const std::string joinedValue = ToJson(joining.player).dump();
    // Runs before the newcomer is added, so it gets no event about its own arrival.
    for (Member& other : room.members) Push(other, room_events::kJoined, joinedValue);
    room.members.push_back(std::move(joining));
    shard.roomOf[wanted.player.id] = room.token;
    shard.byLastCheck.emplace(now, wanted.player.id);

    const bool full = static_cast<int>(room.members.size()) >= room.maxPlayers;
    {
        std::lock_guard directory(directoryMutex_);
        roomOf_[wanted.player.id] = room.token;
        if (room.named) {
            // A full named room stays in named_, so that a later join by that name is refused as
            // full instead of making a second room.
            room.open = !full;
        } else if (full && room.open) {
            // A random room closes for good once a match could start in it.
            room.open = false;
            // With maxPlayers 2 the first entry leaves the room listed and the second takes it
            // off. The pair must match the one listed when the room was made.
            auto sized = waiting_.find(room.maxPlayers);
            if (sized != waiting_.end()) {
                sized->second.erase({room.serial, room.token});
                if (sized->second.empty()) waiting_.erase(sized);
            }
        }
    }

    JoinedRoom out;
    out.token = room.token;
    out.name = room.name;
    out.maxPlayers = room.maxPlayers;
    out.isOpen = room.open;
    for (const Member& m : room.members) out.players.push_back(m.player);
    // The newcomer was appended last, so the last player in the list is the one who joined.
    out.isMaster = out.players.back().isMasterClient;
    return out;
}

RoomOutcome<JoinedRoom> MemoryRoomStore::Join(const RoomJoin& wanted) {
    // One join at a time: two cannot both make a room of one name, nor both take the last
    // place of a room.
    std::lock_guard joining(joinMutex_);
    const std::int64_t now = Now();

    // A player is in one room at a time, so the former one is left first. The token is copied and
    // the directory released before the shard is locked, to keep the lock order. A join refused
    // further down has still ended the former membership.
    std::string previous;
    {
        std::lock_guard directory(directoryMutex_);
        if (auto it = roomOf_.find(wanted.player.id); it != roomOf_.end()) previous = it->second;
    }
    if (!previous.empty()) {
        Shard& shard = ShardOf(previous);
        std::lock_guard lock(shard.mutex);
        SweepShard(shard, now);
        RemoveMember(shard, wanted.player.id, false, now);
    }

    // Each pass picks a token from the directory, then locks its shard. If the sweep has just
    // ended that room, it has left the directory too, so the next pass finds another or makes one.
    for (;;) {
        std::string token;
        {
            std::lock_guard directory(directoryMutex_);
            if (wanted.name) {
                if (auto found = named_.find(*wanted.name); found != named_.end()) token = found->second;
            } else if (auto sized = waiting_.find(wanted.maxPlayers); sized != waiting_.end() && !sized->second.empty()) {
                // Ordered by serial, so the room waiting longest is filled first.
                token = sized->second.begin()->second;
            }
        }
        if (!token.empty()) {
            Shard& shard = ShardOf(token);
            std::lock_guard lock(shard.mutex);
            // Its last members may have been silent too long: then it is gone, look again.
            SweepShard(shard, now);
            auto roomIt = shard.rooms.find(token);
            if (roomIt == shard.rooms.end()) continue;
            Room& room = roomIt->second;
            // Can apply to named rooms only, since waiting_ is looked up by size.
            if (room.maxPlayers != wanted.maxPlayers) return RoomRefusal::OtherSize;
            if (static_cast<int>(room.members.size()) >= room.maxPlayers) return RoomRefusal::Full;
            return Enter(shard, room, wanted, now);
        }

        auto made = NewToken();
        if (!made) return RoomRefusal::NoRandomness;
        Room room;
        room.token = *made;
        {
            std::lock_guard directory(directoryMutex_);
            // Named rooms use up a serial as well. For a random one it gives both the name, such
            // as "random.7", and the place in the waiting order.
            room.serial = nextSerial_++;
        }
        room.maxPlayers = wanted.maxPlayers;
        room.named = wanted.name.has_value();
        room.name = room.named ? *wanted.name : "random." + std::to_string(room.serial);
        Shard& shard = ShardOf(room.token);
        std::lock_guard lock(shard.mutex);
        SweepShard(shard, now);
        // The shard stays locked until Enter has added the first member, so no other call meets a
        // room without members.
        Room& placed = shard.rooms.emplace(room.token, std::move(room)).first->second;
        {
            std::lock_guard directory(directoryMutex_);
            if (placed.named)
                named_.emplace(placed.name, placed.token);
            else
                waiting_[placed.maxPlayers].emplace(placed.serial, placed.token);
        }
        return Enter(shard, placed, wanted, now);
    }
}

// The sweep comes before the refresh, so a member that was silent too long is dropped even by its
// own late check. That check returns the disconnect event and uses up the notice; the one after it
// gets NotMember.
RoomOutcome<std::vector<RoomEvent>> MemoryRoomStore::Check(std::string_view room, std::int64_t playerId) {
    Shard& shard = ShardOf(room);
    std::lock_guard lock(shard.mutex);
    const std::int64_t now = Now();
    SweepShard(shard, now);
    Member* member = FindMember(shard, room, playerId, nullptr);
    if (!member) {
        auto notice = shard.dropped.find(DropKey{std::string(room), playerId});
        if (notice == shard.dropped.end()) return RoomRefusal::NotMember;
        shard.dropped.erase(notice);
        // The member was dropped while silent: its next check tells it so, once.
        return std::vector<RoomEvent>{
            RoomEvent{std::string(room_events::kDisconnected), std::to_string(playerId)}};
    }
    // The old index entry is found through the old time, so it must be erased before lastCheck
    // changes.
    shard.byLastCheck.erase({member->lastCheck, playerId});
    member->lastCheck = now;
    shard.byLastCheck.emplace(now, playerId);
    std::vector<RoomEvent> events(std::make_move_iterator(member->queue.begin()),
                                  std::make_move_iterator(member->queue.end()));
    member->queue.clear();
    // The counters describe the queue just emptied; without the reset, later calls would be
    // refused as QueueFull.
    member->queuedCalls = 0;
    member->queuedBytes = 0;
    return events;
}

// Delivers to all receivers or to none. A call does not renew lastCheck, so a player that sends
// but never checks is still dropped.
RoomOutcome<std::monostate> MemoryRoomStore::Call(std::string_view room, std::int64_t sender,
                                                  Receivers receivers, std::string value) {
    Shard& shard = ShardOf(room);
    std::lock_guard lock(shard.mutex);
    SweepShard(shard, Now());
    Room* found = nullptr;
    if (!FindMember(shard, room, sender, &found)) return RoomRefusal::NotMember;
    auto receives = [&](const Member& m) { return receivers == Receivers::All || m.player.id != sender; };
    // Tests each receiver before anything is queued, so one full queue refuses the call without
    // leaving others with it. A value that exactly fills maxQueuedBytes still fits.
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
    Shard& shard = ShardOf(room);
    std::lock_guard lock(shard.mutex);
    const std::int64_t now = Now();
    SweepShard(shard, now);
    if (FindMember(shard, room, playerId, nullptr)) {
        RemoveMember(shard, playerId, false, now);
        return std::monostate{};
    }
    // Dropped already: leaving is what the player wanted anyway.
    if (shard.dropped.erase(DropKey{std::string(room), playerId}) > 0) return std::monostate{};
    // Also the answer to a second Leave, as the first one removed the member or used up the
    // notice.
    return RoomRefusal::NotMember;
}

// Other room calls sweep just the shard they touch, so this is what clears shards nobody is using.
// Shards are locked one after another, never together.
void MemoryRoomStore::Sweep() {
    const std::int64_t now = Now();
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        SweepShard(shard, now);
    }
}

// The shards are counted in turn, so the totals are not a picture of one single moment.
RoomCounts MemoryRoomStore::Counts() {
    const std::int64_t now = Now();
    RoomCounts counts;
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        SweepShard(shard, now);
        counts.rooms += shard.rooms.size();
        counts.members += shard.roomOf.size();
    }
    return counts;
}

// Does not renew lastCheck, so asking for the factor does not keep a player in the room.
std::optional<int> MemoryRoomStore::FactorOf(std::string_view room, std::int64_t playerId) {
    Shard& shard = ShardOf(room);
    std::lock_guard lock(shard.mutex);
    SweepShard(shard, Now());
    if (Member* m = FindMember(shard, room, playerId, nullptr)) return m->factor;
    return std::nullopt;
}

// The directory is read and released first, then the shard is locked; the membership may change in
// between, so it is confirmed in the shard against the same token.
bool MemoryRoomStore::IsInRoom(std::int64_t playerId) {
    std::string token;
    {
        std::lock_guard directory(directoryMutex_);
        auto it = roomOf_.find(playerId);
        if (it == roomOf_.end()) return false;
        token = it->second;
    }
    Shard& shard = ShardOf(token);
    std::lock_guard lock(shard.mutex);
    SweepShard(shard, Now());  // a silent member is not in its room any more
    auto it = shard.roomOf.find(playerId);
    return it != shard.roomOf.end() && it->second == token;
}

}  // namespace server
