// Per-game player data ("castle_node", "persoal_score") and the server-backed timers,
// which run on the service's own clock.
#include <charconv>
#include <cmath>

#include "server/api/Endpoints.h"
#include "server/model/ClientJson.h"
#include "server/api/PlayerCaller.h"
#include "server/api/PlayerRecord.h"
#include "server/api/Replies.h"

namespace server {
namespace {

constexpr std::size_t kMaxDataBytes = 4096;
constexpr std::size_t kMaxNodeBytes = 64;
// 366 days, or 31,622,400 seconds, so that a leap year fits. The limit also keeps the sum of start
// and duration in TimerCheckIn far from overflow.
constexpr std::int64_t kMaxTimerSeconds = 366LL * 24 * 3600;

// Checks the client's JSON, stores the two known fields and answers with the full player object.
// Other keys are ignored, not stored.
Reply SetPlayerData(const Request& request, ApiContext& context) {
    auto checked = CheckPlayerCaller(request, context);
    if (auto* refusal = std::get_if<Reply>(&checked)) return *refusal;
    auto& caller = std::get<PlayerCaller>(checked);
    const auto text = request.FieldOr("Data");
    if (text.empty()) return Missing("Data");
    // The size is tested before parsing, so an oversized text costs no parsing work.
    if (text.size() > kMaxDataBytes) return Failure(errors::kTooLarge, "Data", "Data is larger than 4 KiB");
    const Json data = ParseClientJson(text);
    if (!data.is_object()) return Wrong("Data", "Data must be a JSON object");
    // Starts from the defaults, not from the data stored before: a key that is left out or null is
    // put as its default value, so clients should send both fields each time.
    PlayerData stored;
    if (auto it = data.find("castle_node"); it != data.end() && !it->is_null()) {
        // get_ref looks at the text without copying it. It is valid only on a string, hence the
        // type test before it.
        if (!it->is_string() || it->get_ref<const std::string&>().size() > kMaxNodeBytes)
            return Wrong("Data", "castle_node must be a short text");
        stored.castleNode = it->get<std::string>();
    }
    if (auto it = data.find("persoal_score"); it != data.end() && !it->is_null()) {
        // Whole numbers pass as well as fractions, and both are kept as a double. Infinity and NaN
        // are refused, since JSON has no way to write them back.
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return Wrong("Data", "persoal_score must be a number");
        stored.personalScore = it->get<double>();
    }
    if (!caller.store.PutPlayerData(caller.accountId, context.config.gameId, stored, context.now()))
        return StorageFailure();
    // The account supplies the name, avatar and rank, which are not part of the player-state
    // store.
    auto account = context.storage.FindAccount(caller.accountId);
    if (!account) return StorageFailure();
    if (!*account) return Wrong("Token", "the login token is unknown or has expired");
    const Account& a = **account;
    Json player = Json::object();
    player["BaseId"] = std::to_string(a.baseId);
    player["Id"] = std::to_string(a.id);
    player["DisplayName"] = a.displayName;
    player["Avatar"] = a.avatar;
    player["Rank"] = a.rank;
    // Built from what was just put, without a second read.
    player["Data"] = PlayerDataJson(stored);
    player["isOnline"] = true;  // it is making this call
    player["lastActiveSince"] = 0;
    player["isAvailable"] = true;
    Json out = Json::object();
    out["Player"] = std::move(player);
    return Success(out);
}

Reply GetPlayerData(const Request& request, ApiContext& context) {
    auto checked = CheckPlayerCaller(request, context);
    if (auto* refusal = std::get_if<Reply>(&checked)) return *refusal;
    auto& caller = std::get<PlayerCaller>(checked);
    auto data = caller.store.GetPlayerData(caller.accountId, context.config.gameId);
    if (!data) return StorageFailure();
    Json out = Json::object();
    // A player with no stored data gets an empty Data object in a successful reply, not an error.
    out["Data"] = PlayerDataJson(*data);
    return Success(out);
}

// Starts a named timer on the service's clock. The client chooses the name and the length but not
// the start, so changing the device's clock does not shorten the wait.
Reply StartTimer(const Request& request, ApiContext& context) {
    auto checked = CheckPlayerCaller(request, context);
    if (auto* refusal = std::get_if<Reply>(&checked)) return *refusal;
    auto& caller = std::get<PlayerCaller>(checked);
    if (auto refusal = CheckName(request, "Name")) return *refusal;
    const auto durationText = request.FieldOr("Duration");
    if (durationText.empty()) return Missing("Duration");
    std::int64_t duration = 0;
    const auto [end, ec] = std::from_chars(durationText.data(), durationText.data() + durationText.size(), duration);
    // The end test demands that the whole text was used: "60" passes, while "60s" stops at the "s"
    // and is refused. A number too large for 64 bits comes back through ec.
    if (ec != std::errc{} || end != durationText.data() + durationText.size() || duration <= 0 ||
        duration > kMaxTimerSeconds)
        return Wrong("Duration", "Duration must be a whole number of seconds from 1 to a year");
    // The values are given by position, the start time first and then the duration; both are plain
    // integers, so a swap would compile without complaint.
    const StoredTimer timer{context.now(), duration};
    auto started = caller.store.StartTimer(caller.accountId, request.FieldOr("Name"), timer);
    if (!started) return StorageFailure();
    // The store reports false when the name is taken by a running timer, so a second start does
    // not reset the first one's time.
    if (!*started) return Failure("already_requested", "Name", "this timer is already running");
    Json out = Json::object();
    out["Duration"] = timer.duration;
    out["StartTime"] = timer.startTime;
    return Success(out);
}

// Ends a timer whose time is up. A check-in that comes too early is refused and leaves the timer
// running, so the client can try again later.
Reply TimerCheckIn(const Request& request, ApiContext& context) {
    auto checked = CheckPlayerCaller(request, context);
    if (auto* refusal = std::get_if<Reply>(&checked)) return *refusal;
    auto& caller = std::get<PlayerCaller>(checked);
    if (auto refusal = CheckName(request, "Name")) return *refusal;
    const auto name = request.FieldOr("Name");
    auto timer = caller.store.FindTimer(caller.accountId, name);
    if (!timer) return StorageFailure();
    if (!*timer) return Failure("request_not_found", "Name", "no such timer is running");
    // A timer started at 1000 for 60 seconds is refused at 1059 and accepted from 1060 on.
    if (context.now() < (*timer)->startTime + (*timer)->duration)
        return Failure("wrong_request", "Name", "the timer's time is not up yet");
    // This call decides who gets the success. FindTimer above serves only to check the time,
    // because another check-in can end the timer between the two calls.
    auto ended = caller.store.EndTimer(caller.accountId, name);
    if (!ended) return StorageFailure();
    // Two check-ins at once: only one of them ends the timer.
    if (!*ended) return Failure("request_not_found", "Name", "no such timer is running");
    return Success();
}

}  // namespace

void RegisterPlayerStateEndpoints(Router& router) {
    router.Add("player/data/set.php", SetPlayerData);
    router.Add("player/data/get.php", GetPlayerData);
    router.Add("player/timer/start.php", StartTimer);
    router.Add("player/timer/checkin.php", TimerCheckIn);
}

}  // namespace server
