// The head-to-head scoreboard of two players and the global leaderboard by personal
// record.
#include <charconv>
#include <cmath>

#include "server/api/Endpoints.h"
#include "server/api/SocialCaller.h"

namespace server {
namespace {

constexpr int kMaxLeaderboardLimit = 50;
// Together with the largest Limit this keeps the offset in LeaderBoard at or below 49,999,950.
constexpr int kMaxLeaderboardPage = 1'000'000;

Reply GetScoreBoard(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    QILAA_CHECKED(other, OtherPlayer(request, context, caller));
    // The caller goes first: swapping the two ids would swap Mine and Opponent in the reply.
    auto wins = caller.store.Wins(caller.card.baseId, other.baseId);
    if (!wins) return StorageFailure();
    Json out = Json::object();
    out["Mine"] = wins->mine;
    out["Opponent"] = wins->theirs;
    return Success(out);
}

Reply WonScoreBoard(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    QILAA_CHECKED(other, OtherPlayer(request, context, caller));
    // The last argument is the earliest meeting that still counts. With a window of 3600 seconds
    // and now at 10000, that is 6400. The meetings are those JoinRoom records.
    auto counted = caller.store.RecordWin(caller.card.baseId, other.baseId,
                                          context.now() - context.config.meetingWindowSeconds);
    if (!counted) return StorageFailure();
    if (!*counted) return Wrong("PlayerId", "you have not played this player lately, or that match was counted");
    return Success();
}

// A whole number from 1 to `max`.
std::variant<int, Reply> ReadCount(const Request& request, std::string_view field, int max) {
    const auto text = request.FieldOr(field);
    if (text.empty()) return Missing(field);
    int value = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Refuses "0", "12a", a number above max and one too large for int; in the last case
    // from_chars reports an error and leaves value at 0.
    if (ec != std::errc{} || ptr != end || value < 1 || value > max)
        return Wrong(field, std::string(field) + " must be a whole number from 1 to " + std::to_string(max));
    return value;
}

Reply LeaderBoard(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    QILAA_CHECKED(limit, ReadCount(request, "Limit", kMaxLeaderboardLimit));
    QILAA_CHECKED(page, ReadCount(request, "Page", kMaxLeaderboardPage));
    // Pages count from 1: page 3 with a limit of 20 skips 40 entries, and its first row has Order
    // 41.
    const std::size_t offset = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(limit);
    auto entries = caller.store.LeaderboardPage(context.config.gameId, static_cast<std::size_t>(limit), offset);
    if (!entries) return StorageFailure();
    std::vector<std::int64_t> ids;
    for (const auto& e : *entries) ids.push_back(e.accountId);
    QILAA_CHECKED(cards, CardsInOrder(context, caller, ids));
    Json rows = Json::array();
    std::size_t rank = offset;
    // Walks two lists at once: `i` over the entries, `c` over the cards, which may lack some
    // accounts but must be in the same order. For entries A, B, C and cards A, C, B matches no
    // card and is skipped while `c` waits at C.
    for (std::size_t i = 0, c = 0; i < entries->size(); ++i) {
        // Counted before the skip, so a missing account leaves a gap (1, 3) and the ranks agree
        // with those on other pages.
        ++rank;
        if (c >= cards.size() || cards[c].id != (*entries)[i].accountId) continue;  // account gone meanwhile
        Json row = Json::object();
        row["Player"] = PlayerJson(cards[c++], context);
        // Rounds halves away from zero: 12.5 is sent as 13.
        row["PersonalScore"] = static_cast<std::int64_t>(std::llround((*entries)[i].score));
        row["Order"] = rank;
        rows.push_back(std::move(row));
    }
    return Success(Json{{"Results", std::move(rows)}});
}

}  // namespace

void RegisterScoreboardEndpoints(Router& router) {
    router.Add("player/scoreboard/get.php", GetScoreBoard);
    router.Add("player/scoreboard/won.php", WonScoreBoard);
    router.Add("leaderboard/list.php", LeaderBoard);
}

}  // namespace server
