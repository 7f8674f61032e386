/*
 * Carries each room operation to Redis as one FCALL and turns the reply back into C++ values. The
 * async methods pack their arguments and give Send a continuation built by Then. Send puts the
 * common arguments in front, decides whether the call sweeps, and reads the reply into words or a
 * refusal before the continuation decodes them. The blocking methods wait on that same path
 * through Await. What calls share is the sweep time, which DueForSweep claims and a reply may
 * reset.
 */
#include "server/model/RedisRoomStore.h"

#include <algorithm>
#include <charconv>

#include "server/Await.h"
#include "server/Log.h"
#include "server/crypto/SecureRandom.h"
#include "server/model/RedisRoomScripts.h"

namespace server {
namespace {

// Covers the refusals the Lua functions send. NoRandomness and Unavailable arise on this side and
// have no word here, and an unknown word ends up as Unavailable in ReadWords.
std::optional<RoomRefusal> RefusalNamed(std::string_view word) {
    if (word == "NotMember") return RoomRefusal::NotMember;
    if (word == "Full") return RoomRefusal::Full;
    if (word == "OtherSize") return RoomRefusal::OtherSize;
    if (word == "QueueFull") return RoomRefusal::QueueFull;
    return std::nullopt;
}

// Text that does not start with a number leaves v at 0, so a malformed field reads as zero and not
// as an error.
std::int64_t Number(std::string_view text) {
    std::int64_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// The first letter is the kind that the library's push calls put there and the rest is the data
// untouched: "D42" becomes player.disconnected with value "42".
RoomEvent Decode(const std::string& queued) {
    const std::string_view rest = std::string_view(queued).substr(1);
    switch (queued.empty() ? '\0' : queued.front()) {
        case 'J':
            return {std::string(room_events::kJoined), std::string(rest)};
        case 'D':
            return {std::string(room_events::kDisconnected), std::string(rest)};
        default:
            return {std::string(room_events::kManual), std::string(rest)};
    }
}

// Whether the reply starts with the word that says the sweep left some for later.
bool SaysMore(const redisReply* reply) {
    if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements == 0) return false;
    // The type is checked before str is read, because other reply types do not carry their value
    // there.
    const redisReply* first = reply->element[0];
    return first->type == REDIS_REPLY_STRING && std::string_view(first->str, first->len) == redis_rooms::kMore;
}

// The words of a script's reply (from its word `first` on), or the refusal it names.
RoomOutcome<std::vector<std::string>> ReadWords(const redisReply* reply, const std::string& failure,
                                                std::size_t first) {
    // At least one word must remain after `first`, which is what lets the code below call
    // words.front() and ReadEvents subtract one from the size.
    if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements <= first) {
        std::string error = failure;
        // An error reply from Redis says more than the pipeline's own text, so it replaces that
        // text in the log.
        if (reply && reply->type == REDIS_REPLY_ERROR) error.assign(reply->str, reply->len);
        Log::Error("rooms: Redis: {}", error.empty() ? "unexpected reply" : error);
        return RoomRefusal::Unavailable;
    }
    std::vector<std::string> words;
    words.reserve(reply->elements - first);
    for (std::size_t i = first; i < reply->elements; ++i) {
        const redisReply* e = reply->element[i];
        if (e->type == REDIS_REPLY_STRING || e->type == REDIS_REPLY_STATUS)
            words.emplace_back(e->str, e->len);
        else if (e->type == REDIS_REPLY_INTEGER)
            words.push_back(std::to_string(e->integer));
        else
            words.emplace_back();
    }
    // The status word comes before any data, so player text cannot be mistaken for a refusal.
    // Other words, such as 'none' from the factor function, pass as a success and are left to the
    // caller.
    if (words.front() == "refused") {
        if (auto refusal = words.size() > 1 ? RefusalNamed(words[1]) : std::nullopt) return *refusal;
        return RoomRefusal::Unavailable;
    }
    return words;
}

// The words are ok, token, name, size, open, master, then one JSON per member. When a second
// player fills a random room for two, they might be ok, T, random.1, 2, 0, 0 and two objects:
// closed, not master, two players.
RoomOutcome<JoinedRoom> ReadJoined(const std::vector<std::string>& w) {
    // Seven is the least a successful join can return, since the caller's own JSON always ends the
    // list.
    if (w.size() < 7) return RoomRefusal::Unavailable;
    JoinedRoom out;
    out.token = w[1];
    out.name = w[2];
    out.maxPlayers = static_cast<int>(Number(w[3]));
    out.isOpen = w[4] == "1";
    out.isMaster = w[5] == "1";
    for (std::size_t i = 6; i < w.size(); ++i) {
        // With exceptions turned off, bad JSON gives a discarded value that is not an object, so
        // that member is skipped and the join still succeeds.
        const auto json = nlohmann::json::parse(w[i], nullptr, false);
        if (!json.is_object()) continue;
        RoomPlayer p;
        p.id = json.value("Id", std::int64_t{0});
        p.baseId = json.value("BaseId", std::int64_t{0});
        p.displayName = json.value("DisplayName", "");
        p.avatar = json.value("Avatar", "");
        p.rank = json.value("Rank", 0);
        p.isMasterClient = json.value("isMasterClient", false);
        out.players.push_back(std::move(p));
    }
    return out;
}

// Word 0 is the status, so a reply of just 'ok' gives an empty list.
std::vector<RoomEvent> ReadEvents(const std::vector<std::string>& w) {
    std::vector<RoomEvent> events;
    events.reserve(w.size() - 1);
    for (std::size_t i = 1; i < w.size(); ++i) events.push_back(Decode(w[i]));
    return events;
}

// Hands on a refusal, or what `read` makes of the words.
template <class T, class F>
RoomDone<std::vector<std::string>> Then(RoomDone<T> done, F read) {
    return [done = std::move(done), read = std::move(read)](RoomOutcome<std::vector<std::string>> ran) {
        if (auto* refusal = std::get_if<RoomRefusal>(&ran)) return done(*refusal);
        done(read(std::get<std::vector<std::string>>(ran)));
    };
}

}  // namespace

// The two durations are turned into text once, from options_ and not from the moved parameter.
// That works because the header declares options_ before them.
RedisRoomStore::RedisRoomStore(RoomOptions options, std::string prefix, std::unique_ptr<RedisPipelines> pipelines)
    : options_(std::move(options)),
      prefix_(std::move(prefix)),
      dropAfter_(std::to_string(options_.dropAfter.count())),
      noticeKept_(std::to_string(options_.dropNoticeKept.count())),
      pipelines_(std::move(pipelines)),
      load_(std::make_shared<const std::string>(
          FormatRedisCommand({"FUNCTION", "LOAD", "REPLACE", redis_rooms::Library()}))) {
    // Send picks the function name by the Op's value. This catches a missing name but not a wrong
    // order, so kNames, the bodies in Library() and Op must be changed together.
    static_assert(std::size(redis_rooms::kNames) == static_cast<std::size_t>(Op::Count));
}

std::unique_ptr<RedisRoomStore> RedisRoomStore::Open(const std::string& url, RoomOptions options,
                                                     unsigned connections, std::string& error, std::string prefix) {
    const auto address = ParseRedisUrl(url);
    if (!address) {
        error = "the rooms must be a redis://HOST:PORT URL";
        return nullptr;
    }
    // A pipeline sends what many workers asked at once; a few of them overlap their trips.
    auto pipelines = RedisPipelines::Open(*address, connections / 4, error);
    if (!pipelines) {
        error = "cannot connect to Redis at " + url + ": " + error;
        return nullptr;
    }
    std::unique_ptr<RedisRoomStore> store(
        new RedisRoomStore(std::move(options), std::move(prefix), std::move(pipelines)));
    // REPLACE: a server of this version brings its functions, whatever an older one left.
    auto loaded = store->pipelines_->Next().Command({"FUNCTION", "LOAD", "REPLACE", redis_rooms::Library()}, error);
    // A null reply means the command itself failed and `error` holds the reason; an error reply
    // carries Redis's own text.
    if (!loaded || loaded->type == REDIS_REPLY_ERROR) {
        error = "Redis refused the room functions (Redis 7 or later is needed): " +
                (loaded ? std::string(loaded->str, loaded->len) : error);
        return nullptr;
    }
    return store;
}

// Of several threads that read the same old time, the exchange lets one win, so one call sweeps
// per interval. With a last sweep at 1000, a call at 1200 is not due and one at 1250 is. A clock
// that went backwards counts as due. kNeverSwept is half the minimum so that the subtraction does
// not overflow.
bool RedisRoomStore::DueForSweep(std::optional<std::int64_t> clockMs) {
    const std::int64_t nowMs =
        clockMs ? *clockMs
                : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                      .count();
    std::int64_t last = sweptAtMs_->load();
    if (nowMs - last < kSweepEveryMs && nowMs >= last) return false;
    return sweptAtMs_->compare_exchange_strong(last, nowMs);
}

void RedisRoomStore::Send(Op op, std::initializer_list<std::string_view> args, RoomDone<Words> done) {
    const std::optional<std::int64_t> clock = options_.clockMs ? std::optional(options_.clockMs()) : std::nullopt;
    const std::string now = clock ? std::to_string(*clock) : std::string();
    // An explicit Sweep does not go through DueForSweep, so it leaves the sweep time alone and the
    // next ordinary call may sweep too.
    const bool sweeping = op == Op::Sweep || DueForSweep(clock);
    // The "0" is FCALL's key count, so everything after it lands in ARGV: the prefix is ARGV[1]
    // and the operation's own arguments start at ARGV[6]. These are views of locals and of the
    // caller's temporaries, valid only until Send returns.
    std::vector<std::string_view> argv{"FCALL", redis_rooms::kNames[static_cast<int>(op)], "0", prefix_, now,
                                       dropAfter_, noticeKept_, sweeping ? "1" : "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The callback captures shared pointers and not `this`, since a reply may outlive the store.
    pipelines_->Next().Send(
        argv,
        [times = times_, sweptAt = sweptAtMs_, started = std::chrono::steady_clock::now(), done = std::move(done)](
            RedisReplyPtr reply, const std::string& error) {
            if (times) times->Observe(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
            const bool more = SaysMore(reply.get());
            if (more) sweptAt->store(kNeverSwept);  // the next call sweeps on
            // For 'more', 'ok', ... reading starts at 1, so the decoders find the status at word 0
            // either way.
            done(ReadWords(reply.get(), error, more ? 1 : 0));
        },
        load_);
}

RoomOutcome<RedisRoomStore::Words> RedisRoomStore::Run(Op op, std::initializer_list<std::string_view> args) {
    return Await<RoomOutcome<Words>>([&](RoomDone<Words> done) { Send(op, args, std::move(done)); });
}

// Only the script knows whether a room must be made and whether it already has a master, so the
// token and both forms of the player's JSON are sent each time. Without a token, done runs at once
// and Redis is not asked.
void RedisRoomStore::JoinAsync(const RoomJoin& wanted, RoomDone<JoinedRoom> done) {
    auto token = NewToken();
    if (!token) return done(RoomRefusal::NoRandomness);
    RoomPlayer master = wanted.player;
    master.isMasterClient = true;
    RoomPlayer other = wanted.player;
    other.isMasterClient = false;
    const std::string id = std::to_string(wanted.player.id), maxPlayers = std::to_string(wanted.maxPlayers),
                      factor = std::to_string(wanted.factor), asMaster = ToJson(master).dump(),
                      asOther = ToJson(other).dump();
    // The order must match ARGV[6] to ARGV[13] of kJoin. The flag after the name, not the name's
    // text, tells a named join from a random one.
    Send(Op::Join,
         {id, maxPlayers, wanted.name.value_or(""), wanted.name ? "1" : "0", factor, *token, asMaster, asOther},
         Then<JoinedRoom>(std::move(done), ReadJoined));
}

// A member dropped for silence gets one disconnected event with its own id while the notice is
// kept, and NotMember after that.
void RedisRoomStore::CheckAsync(std::string_view room, std::int64_t playerId, RoomDone<std::vector<RoomEvent>> done) {
    Send(Op::Check, {room, std::to_string(playerId)},
         Then<std::vector<RoomEvent>>(std::move(done), [](const Words& w) { return ReadEvents(w); }));
}

void RedisRoomStore::CallAsync(std::string_view room, std::int64_t sender, Receivers receivers, std::string value,
                               RoomDone<std::monostate> done) {
    // The script tests every receiver before it queues anything: with the default limit, one
    // receiver with 256 calls waiting refuses the call for all.
    Send(Op::Call,
         {room, std::to_string(sender), receivers == Receivers::All ? "1" : "0", value,
          std::to_string(options_.maxQueuedCalls), std::to_string(options_.maxQueuedBytes)},
         Then<std::monostate>(std::move(done), [](const Words&) { return std::monostate{}; }));
}

void RedisRoomStore::LeaveAsync(std::string_view room, std::int64_t playerId, RoomDone<std::monostate> done) {
    Send(Op::Leave, {room, std::to_string(playerId)},
         Then<std::monostate>(std::move(done), [](const Words&) { return std::monostate{}; }));
}

RoomOutcome<JoinedRoom> RedisRoomStore::Join(const RoomJoin& wanted) {
    return Await<RoomOutcome<JoinedRoom>>([&](RoomDone<JoinedRoom> done) { JoinAsync(wanted, std::move(done)); });
}

RoomOutcome<std::vector<RoomEvent>> RedisRoomStore::Check(std::string_view room, std::int64_t playerId) {
    return Await<RoomOutcome<std::vector<RoomEvent>>>(
        [&](RoomDone<std::vector<RoomEvent>> done) { CheckAsync(room, playerId, std::move(done)); });
}

RoomOutcome<std::monostate> RedisRoomStore::Call(std::string_view room, std::int64_t sender, Receivers receivers,
                                                 std::string value) {
    return Await<RoomOutcome<std::monostate>>([&](RoomDone<std::monostate> done) {
        // The value is moved out here, so this lambda can run only once.
        CallAsync(room, sender, receivers, std::move(value), std::move(done));
    });
}

RoomOutcome<std::monostate> RedisRoomStore::Leave(std::string_view room, std::int64_t playerId) {
    return Await<RoomOutcome<std::monostate>>(
        [&](RoomDone<std::monostate> done) { LeaveAsync(room, playerId, std::move(done)); });
}

// One call drops a limited batch; if more are left, the reply makes the next operation sweep
// again. The outcome is ignored, though ReadWords has logged a failure.
void RedisRoomStore::Sweep() { Run(Op::Sweep, {}); }

RoomCounts RedisRoomStore::Counts() {
    auto ran = Run(Op::Counts, {});
    const auto* w = std::get_if<std::vector<std::string>>(&ran);
    // A failed call gives zero counts, which look the same as an empty store.
    if (!w || w->size() < 3) return {};
    return RoomCounts{static_cast<std::size_t>(Number((*w)[1])), static_cast<std::size_t>(Number((*w)[2]))};
}

std::optional<int> RedisRoomStore::FactorOf(std::string_view room, std::int64_t playerId) {
    auto ran = Run(Op::Factor, {room, std::to_string(playerId)});
    const auto* w = std::get_if<std::vector<std::string>>(&ran);
    // A player not in that room gets the single word 'none', which ends here as no factor.
    if (!w || w->size() < 2 || w->front() != "ok") return std::nullopt;
    return static_cast<int>(Number((*w)[1]));
}

bool RedisRoomStore::IsInRoom(std::int64_t playerId) {
    auto ran = Run(Op::InRoom, {std::to_string(playerId)});
    const auto* w = std::get_if<std::vector<std::string>>(&ran);
    // A failed call also answers false, so false does not prove that the player is free.
    return w && w->size() >= 2 && (*w)[1] == "1";
}

}  // namespace server
