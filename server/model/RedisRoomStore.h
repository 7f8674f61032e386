#pragma once
// Multiplayer rooms in a Redis server that several server processes share: a player's
// next call may reach any process and finds its room, its queue and its master as they
// are. Every operation is one function of a Lua library (RedisRoomScripts.h), loaded once,
// that Redis runs whole. The drop sweep rides on one operation every kSweepEveryMs of each
// process (a player silent too long is still dropped before its own next check or call).
// Times are Redis's own clock unless the options carry one (tests), so processes on
// several machines agree on who has been silent for too long. One Redis server, not a
// Redis Cluster: the functions reach keys they find as they go.
#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/model/Metrics.h"
#include "server/model/RoomStore.h"
#include "server/model/RedisPipeline.h"

namespace server {

class RedisRoomStore final : public RoomStore {
public:
    static constexpr std::int64_t kSweepEveryMs = 250;

    // `prefix` starts every key, so that games (or tests) can share one Redis.
    static std::unique_ptr<RedisRoomStore> Open(const std::string& url, RoomOptions options, unsigned connections,
                                                std::string& error, std::string prefix = "qilaa:rooms:");
    // Times every script into `times`.
    void TimeInto(std::shared_ptr<StorageTimes> times) { times_ = std::move(times); }

    RoomOutcome<JoinedRoom> Join(const RoomJoin& wanted) override;
    RoomOutcome<std::vector<RoomEvent>> Check(std::string_view room, std::int64_t playerId) override;
    RoomOutcome<std::monostate> Call(std::string_view room, std::int64_t sender, Receivers receivers,
                                     std::string value) override;
    RoomOutcome<std::monostate> Leave(std::string_view room, std::int64_t playerId) override;
    void JoinAsync(const RoomJoin& wanted, RoomDone<JoinedRoom> done) override;
    void CheckAsync(std::string_view room, std::int64_t playerId, RoomDone<std::vector<RoomEvent>> done) override;
    void CallAsync(std::string_view room, std::int64_t sender, Receivers receivers, std::string value,
                   RoomDone<std::monostate> done) override;
    void LeaveAsync(std::string_view room, std::int64_t playerId, RoomDone<std::monostate> done) override;
    void Sweep() override;
    RoomCounts Counts() override;
    std::optional<int> FactorOf(std::string_view room, std::int64_t playerId) override;
    bool IsInRoom(std::int64_t playerId) override;

private:
    enum class Op { Join, Check, Call, Leave, Sweep, Counts, Factor, InRoom, Count };
    using Words = std::vector<std::string>;

    RedisRoomStore(RoomOptions options, std::string prefix, std::unique_ptr<RedisPipelines> pipelines);
    // Runs the operation's function with the common arguments and `args`; `done` gets the reply's
    // words, or a refusal (Unavailable when Redis could not run it), on the pipeline's
    // thread.
    void Send(Op op, std::initializer_list<std::string_view> args, RoomDone<Words> done);
    // The same, waiting for the outcome.
    RoomOutcome<Words> Run(Op op, std::initializer_list<std::string_view> args);
    // Whether this operation should start with the drop sweep (once every kSweepEveryMs).
    bool DueForSweep(std::optional<std::int64_t> clockMs);

    RoomOptions options_;
    std::string prefix_;
    std::string dropAfter_, noticeKept_;
    std::unique_ptr<RedisPipelines> pipelines_;
    std::shared_ptr<StorageTimes> times_;
    std::shared_ptr<const std::string> load_;  // FUNCTION LOAD of the library, in wire form
    // When this process last swept; shared with the replies, which set it back when a sweep
    // left some for later (and which may come after the store is gone).
    static constexpr std::int64_t kNeverSwept = std::numeric_limits<std::int64_t>::min() / 2;
    std::shared_ptr<std::atomic<std::int64_t>> sweptAtMs_ = std::make_shared<std::atomic<std::int64_t>>(kNeverSwept);
};

}  // namespace server
