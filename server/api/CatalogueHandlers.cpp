// The catalogue services: offers, odds tables, the purchase report, retention check-ins,
// daily challenges and special events, answered from the operator's catalogue file.
#include <random>

#include "server/Log.h"
#include "server/api/Endpoints.h"
#include "server/api/PlayerCaller.h"
#include "server/api/Replies.h"
#include "server/crypto/Digest.h"
#include "server/model/Catalogue.h"

namespace server {
namespace {

// Seconds in a day. Dividing Unix time by it numbers the days in UTC, so a new day starts at
// midnight UTC for every player.
constexpr std::int64_t kDay = 24 * 3600;

// Every type other than "currency" gives 0, also one that is unknown; strType carries the original
// text beside it.
int ItemType(std::string_view type) { return type == "currency" ? 1 : 0; }

Json ItemJson(const CatalogueItem& item, bool offer) {
    Json j = Json::object();
    j["Type"] = ItemType(item.type);
    j["strType"] = item.type;
    j["Name"] = item.name;
    // Odds table items leave out amount and price. The weight is not sent in either form.
    if (offer) {
        j["Amount"] = item.amount;
        j["Price"] = item.price;
    }
    return j;
}

// The catalogue named by "Catalog", or the refusal to send.
struct CatalogueCall {
    std::optional<PlayerCaller> caller;
    std::optional<Catalogue> catalogue;
    std::string name;
    // When this is set, caller and catalogue may still be empty, so handlers return it before they
    // touch either.
    std::optional<Reply> refusal;
};

// Checks the caller first, then the catalogue's name, and reads the file last, so a refused call
// costs no file access.
CatalogueCall Open(const Request& request, ApiContext& context, bool needsCatalog = true) {
    CatalogueCall call;
    auto checked = CheckPlayerCaller(request, context);
    if (auto* refusal = std::get_if<Reply>(&checked)) {
        call.refusal = *refusal;
        return call;
    }
    call.caller.emplace(std::get<PlayerCaller>(checked));
    if (needsCatalog) {
        if (auto refusal = CheckName(request, "Catalog")) {
            call.refusal = *refusal;
            return call;
        }
        call.name = std::string(request.FieldOr("Catalog"));
    }
    auto loaded = Catalogue::Load(context.config.catalogueFile);
    if (auto* problem = std::get_if<std::string>(&loaded)) {
        // The details go to the operator's log only; the player gets a general message with status
        // 500.
        Log::Error("catalogue: {}", *problem);
        call.refusal = Failure(errors::kServerError, "", "the service's catalogue is misconfigured", 500);
        return call;
    }
    call.catalogue.emplace(std::move(std::get<Catalogue>(loaded)));
    return call;
}

// The end time is exclusive: an offer with endsAt 1000 is open at 999 and closed at 1000. One
// without endsAt stays open. If two live offers share a name, the first one counts.
const CatalogueOffer* LiveOffer(const CatalogueData& data, std::string_view name, std::int64_t now) {
    for (const auto& o : data.offers)
        if (o.name == name && (!o.endsAt || *o.endsAt > now)) return &o;
    return nullptr;
}

Reply CheckForOffers(const Request& request, ApiContext& context) {
    auto call = Open(request, context);
    if (call.refusal) return *call.refusal;
    const std::int64_t now = context.now();
    Json offers = Json::array();
    for (const auto& o : call.catalogue->Get(call.name).offers) {
        if (o.endsAt && *o.endsAt <= now) continue;
        // The key must be built just as TakeOffer builds it, or taken offers would show up again.
        // It includes the catalogue, so offers of the same name in two catalogues are taken
        // separately.
        auto taken = call.caller->store.IsMarked(call.caller->accountId, "offer", call.name + "/" + o.name);
        // One failed lookup fails the whole list, so an offer is never shown without knowing
        // whether it was taken.
        if (!taken) return StorageFailure();
        if (*taken) continue;
        Json j = Json::object();
        j["Name"] = o.name;
        j["DisplayName"] = o.displayName;
        j["strType"] = o.type;
        j["Type"] = o.type == "free" ? 1 : 0;
        j["Price"] = o.price;
        j["Items"] = Json::array();
        for (const auto& item : o.items) j["Items"].push_back(ItemJson(item, true));
        // Zero means the offer has no end: those that have ended were skipped above, so a dated
        // one has at least 1 second left.
        j["remainingSeconds"] = o.endsAt ? *o.endsAt - now : 0;
        offers.push_back(std::move(j));
    }
    return Success(Json{{"Offers", std::move(offers)}});
}

Reply TakeOffer(const Request& request, ApiContext& context) {
    auto call = Open(request, context);
    if (call.refusal) return *call.refusal;
    if (auto refusal = CheckName(request, "OfferName")) return *refusal;
    const auto name = request.FieldOr("OfferName");
    const std::int64_t now = context.now();
    if (!LiveOffer(call.catalogue->Get(call.name), name, now))
        return Wrong("OfferName", "no such offer is open in this catalogue");
    // Mark's own answer tells whether the offer was taken before, so no separate IsMarked call
    // leaves a gap between test and write. The outer optional is empty on a storage failure; false
    // inside means the mark existed already.
    auto marked = call.caller->store.Mark(call.caller->accountId, "offer", call.name + "/" + std::string(name), now);
    if (!marked) return StorageFailure();
    if (!*marked) return Failure("already_requested", "OfferName", "this offer was taken already");
    return Success();
}

// Returns a pointer into the catalogue that `call` owns, so `call` must outlive it. On nullptr,
// refusal is always set, and the callers dereference it without a test.
const std::vector<CatalogueItem>* OddsTable(const Request& request, const CatalogueCall& call,
                                            std::optional<Reply>& refusal) {
    if (auto r = CheckName(request, "TableName")) {
        refusal = *r;
        return nullptr;
    }
    const auto& tables = call.catalogue->Get(call.name).oddsTables;
    auto it = tables.find(request.FieldOr("TableName"));
    if (it == tables.end()) {
        refusal = Wrong("TableName", "no such odds table in this catalogue");
        return nullptr;
    }
    return &it->second;
}

Reply GetOddsTableItems(const Request& request, ApiContext& context) {
    auto call = Open(request, context);
    if (call.refusal) return *call.refusal;
    std::optional<Reply> refusal;
    const auto* table = OddsTable(request, call, refusal);
    if (!table) return *refusal;
    Json items = Json::array();
    for (const auto& item : *table) items.push_back(ItemJson(item, false));
    return Success(Json{{"Items", std::move(items)}});
}

// Draws one item at random by weight. Nothing is recorded, so each call is a new, independent
// draw.
Reply GetOddsTableItemProbability(const Request& request, ApiContext& context) {
    auto call = Open(request, context);
    if (call.refusal) return *call.refusal;
    std::optional<Reply> refusal;
    const auto* table = OddsTable(request, call, refusal);
    if (!table) return *refusal;
    std::vector<double> weights;
    double total = 0;
    for (const auto& item : *table) {
        // Weights keep the table's order, so the drawn index is also the item's index. With
        // weights 1 and 3 the total is 4, and the items come up in 25% and 75% of draws.
        weights.push_back(item.weight);
        total += item.weight;
    }
    // Catches an empty table as well as one whose weights are all zero. An empty range makes
    // discrete_distribution return 0, which would index an item that doesn't exist.
    if (total <= 0) return Failure(errors::kMissing, "TableName", "the odds table has nothing to draw");
    // One generator for each thread, seeded on its first draw, so worker threads need no lock
    // around it.
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    return Success(Json{{"Item", ItemJson((*table)[pick(random)], false)}});
}

Reply OnSuccessPurchase(const Request& request, ApiContext& context) {
    auto checked = CheckPlayerCaller(request, context);
    if (auto* refusal = std::get_if<Reply>(&checked)) return *refusal;
    auto& caller = std::get<PlayerCaller>(checked);
    if (auto refusal = CheckName(request, "ProductId")) return *refusal;
    if (auto refusal = CheckName(request, "PurchaseToken", 4096)) return *refusal;
    if (auto refusal = CheckName(request, "Signature", 4096)) return *refusal;
    // The purchase token is kept as its digest only: enough to refuse a replay.
    const std::string digest = ToHex(Sha256(request.FieldOr("PurchaseToken")));
    // The store decides whether the digest is new: false means a repeat, an empty optional a
    // storage failure.
    auto recorded = caller.store.RecordPurchase(caller.accountId, request.FieldOr("ProductId"), digest, context.now());
    if (!recorded) return StorageFailure();
    if (!*recorded) return Failure(errors::kDuplicate, "PurchaseToken", "this purchase was reported already");
    return Success();
}

Reply GetStraightRetentions(const Request& request, ApiContext& context) {
    auto checked = CheckPlayerCaller(request, context);
    if (auto* refusal = std::get_if<Reply>(&checked)) return *refusal;
    auto& caller = std::get<PlayerCaller>(checked);
    auto retention = caller.store.GetRetention(caller.accountId);
    if (!retention) return StorageFailure();
    const std::int64_t now = context.now();
    const std::int64_t today = now / kDay;
    // With today = 100, a last check-in on day 99 keeps the count and allows a check-in, day 100
    // keeps the count but allows none, and day 98 shows a count of 0 and allows one. This call
    // only reads; the stored count stays as it is.
    const bool canCheckIn = retention->lastDay < today;
    // A run survives until the end of the day after its last check-in.
    const std::int64_t count = retention->lastDay >= today - 1 ? retention->count : 0;
    Json out = Json::object();
    out["Count"] = count;
    out["CanCheckIn"] = canCheckIn;
    // Time left until the next midnight UTC. At now = 90000 today is 1, so after a check-in that
    // day it is 2 * 86400 - 90000 = 82800 seconds.
    out["NextCheckInSeconds"] = canCheckIn ? 0 : (today + 1) * kDay - now;
    return Success(out);
}

Reply RetentionCheckIn(const Request& request, ApiContext& context) {
    auto checked = CheckPlayerCaller(request, context);
    if (auto* refusal = std::get_if<Reply>(&checked)) return *refusal;
    auto& caller = std::get<PlayerCaller>(checked);
    // The store gets the day's number, not seconds, in the same unit that GetStraightRetentions
    // compares with lastDay.
    auto done = caller.store.RetentionCheckIn(caller.accountId, context.now() / kDay);
    if (!done) return StorageFailure();
    if (!*done) return Failure("wrong_request", "", "today's check-in is done already");
    return Success();
}

struct DailyState {
    std::int64_t period = 0;
    std::int64_t remaining = 0;
    // Points into the CatalogueData given to Daily, which must outlive this state; null when the
    // catalogue has no daily challenges.
    const DailyChallenge* current = nullptr;
};

// Works out the current challenge from the clock alone, so nothing about the rotation is stored.
// With an interval of 3600 and now = 7500, the period is 2 and 3300 seconds remain; three
// challenges give index 2 % 3 = 2. The interval must be above zero, since it is a divisor. Adding
// or removing a challenge changes the modulus and can switch the current one in the middle of an
// interval.
DailyState Daily(const CatalogueData& data, std::int64_t now) {
    DailyState s;
    const std::int64_t interval = data.dailyIntervalSeconds;
    s.period = now / interval;
    s.remaining = interval - now % interval;
    if (!data.dailyChallenges.empty())
        s.current = &data.dailyChallenges[static_cast<std::size_t>(s.period) % data.dailyChallenges.size()];
    return s;
}

Json DailyJson(const DailyChallenge& c) {
    return Json{{"Name", c.name},           {"DisplayName", c.displayName},     {"IsVisible", c.isVisible},
                {"PrizeAmount", c.prizeAmount}, {"PrizeCurrency", c.prizeCurrency}, {"Data", c.data}};
}

// The period is part of the key, so a challenge that comes round again can be played again.
// Challenge "quiz" of catalogue "main" in period 2 gives "main/quiz/2".
std::string DailyKey(const std::string& catalog, const DailyChallenge& c, std::int64_t period) {
    return catalog + "/" + c.name + "/" + std::to_string(period);
}

Reply DailyChallengesList(const Request& request, ApiContext& context) {
    auto call = Open(request, context);
    if (call.refusal) return *call.refusal;
    const auto& data = call.catalogue->Get(call.name);
    const auto state = Daily(data, context.now());
    Json out = Json::object();
    out["IntervalSeconds"] = data.dailyIntervalSeconds;
    bool canAttend = false;
    // Without a current challenge CanAttend stays false and CurrentEvent is left out, but the
    // interval and remaining time are still sent.
    if (state.current) {
        auto played = call.caller->store.IsMarked(call.caller->accountId, "daily_play",
                                                  DailyKey(call.name, *state.current, state.period));
        if (!played) return StorageFailure();
        canAttend = !*played;
    }
    out["CanAttend"] = canAttend;
    out["RemainingTime"] = state.remaining;
    if (state.current) out["CurrentEvent"] = DailyJson(*state.current);
    Json events = Json::array();
    // The full list is sent only on request; otherwise Events is an empty array. Entries with
    // IsVisible false are included, with the flag passed on.
    if (request.FieldOr("GetList") == "1")
        for (const auto& c : data.dailyChallenges) events.push_back(DailyJson(c));
    out["Events"] = std::move(events);
    return Success(out);
}

Reply DailyChallengeEventCheckin(const Request& request, ApiContext& context) {
    auto call = Open(request, context);
    if (call.refusal) return *call.refusal;
    if (auto refusal = CheckName(request, "DailyChallengeName")) return *refusal;
    const auto type = request.FieldOr("Type");
    if (type.empty()) return Missing("Type");
    if (type != "play" && type != "win" && type != "lose") return Wrong("Type", "Type must be play, win or lose");
    const auto state = Daily(call.catalogue->Get(call.name), context.now());
    // A check-in that arrives after the interval has turned is refused if the name has changed. If
    // the same challenge follows itself, as when there is just one, it counts for the new period.
    if (!state.current || state.current->name != request.FieldOr("DailyChallengeName"))
        return Wrong("DailyChallengeName", "this is not the current daily challenge");
    // One play and one result (a win or a loss) per challenge and interval.
    const std::string kind = type == "play" ? "daily_play" : "daily_result";
    // Win and lose share one kind, so after either of them the other is refused for that period.
    // The "daily_play" mark is the one DailyChallengesList reads for CanAttend.
    auto marked = call.caller->store.Mark(call.caller->accountId, kind,
                                          DailyKey(call.name, *state.current, state.period), context.now());
    if (!marked) return StorageFailure();
    if (!*marked) return Failure("already_requested", "Type", "this check-in was made already");
    return Success();
}

Reply GetSpecialEventsList(const Request& request, ApiContext& context) {
    auto call = Open(request, context);
    if (call.refusal) return *call.refusal;
    return Success(Json{{"Events", call.catalogue->Get(call.name).specialEvents}});
}

}  // namespace

// Paths are given without "/api/", which HandleHttpAsync strips before it asks the router. The
// handlers are local to this file, so these entries are the way to reach them.
void RegisterCatalogueEndpoints(Router& router) {
    router.Add("offer/get.php", CheckForOffers);
    router.Add("player/offer/take.php", TakeOffer);
    router.Add("odds_table/items.php", GetOddsTableItems);
    router.Add("odds_table/probability.php", GetOddsTableItemProbability);
    router.Add("verify/after_purchase.php", OnSuccessPurchase);
    router.Add("player/retention/get.php", GetStraightRetentions);
    router.Add("player/retention/checkin.php", RetentionCheckIn);
    router.Add("player/daily_challenge/get.php", DailyChallengesList);
    router.Add("player/daily_challenge/checkin.php", DailyChallengeEventCheckin);
    router.Add("player/special_events/get.php", GetSpecialEventsList);
}

}  // namespace server
