/*
 * Turns a request into a checked caller and answers what the social endpoints ask about other
 * players. CheckSocialCaller comes first: the SocialCaller it returns carries the caller's own
 * card and a reference to the store, which the lookups here then use. Refusals travel back as the
 * Reply side of a variant, so a handler can return them unchanged. Cards are fetched by id, while
 * the caller is told from other players by baseId.
 */
#include "server/api/SocialCaller.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "server/api/Auth.h"

namespace server {
namespace {

// The whole text must be one positive number: "12x" leaves ptr short of end, "-5" parses but fails
// v <= 0, and a value too large for 64 bits sets ec.
std::optional<std::int64_t> ParseId(std::string_view text) {
    std::int64_t v = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc{} || ptr != end || v <= 0) return std::nullopt;
    return v;
}

}  // namespace

std::variant<SocialCaller, Reply> CheckSocialCaller(const Request& request, ApiContext& context) {
    if (auto refusal = CheckGame(request, context)) return *refusal;
    auto auth = Authenticate(request, context);
    if (!auth.session) return auth.refusal;
    // Tested before the dereference below. SocialCaller keeps a reference to this store, so the
    // result must not outlive it.
    if (!context.config.social) return StorageFailure();
    const std::int64_t id = auth.session->accountId;
    auto cards = context.config.social->Cards(std::span(&id, 1), context.config.gameId);
    if (!cards) return StorageFailure();
    if (cards->empty()) return Wrong("Token", "the login token's account is gone");
    return SocialCaller{*auth.session, std::move(cards->front()), *context.config.social};
}

std::variant<PlayerCard, Reply> OtherPlayer(const Request& request, ApiContext& context, const SocialCaller& caller) {
    const auto text = request.FieldOr("PlayerId");
    if (text.empty()) return Missing("PlayerId");
    const auto id = ParseId(text);
    if (!id) return Wrong("PlayerId", "PlayerId must be a player's id in decimal");
    auto cards = caller.store.Cards(std::span(&*id, 1), context.config.gameId);
    if (!cards) return StorageFailure();
    if (cards->empty()) return Wrong("PlayerId", "there is no player with this id");
    // Comparing baseId instead of id also refuses a different account that shares the caller's
    // baseId, the same rule DropCaller applies.
    if (cards->front().baseId == caller.card.baseId) return Wrong("PlayerId", "that is your own account");
    return std::move(cards->front());
}

std::variant<std::vector<std::string>, Reply> ConfirmedFriendProfiles(ApiContext& context, const SocialCaller& caller,
                                                                      std::span<const std::string> sent) {
    std::vector<std::string> out;
    // A device account has no profile, so no friends on the network either.
    if (sent.empty() || caller.card.profileId.empty() || !context.config.socialFriends) return out;
    auto friends = context.config.socialFriends->FriendsOf(caller.card.profileId);
    if (!friends) return Failure(errors::kServerError, "", "the social network could not be asked for friends", 503);
    // Walking the sent list keeps the client's order; a confirmed id that was sent twice comes out
    // twice.
    for (const auto& id : sent)
        if (friends->count(id)) out.push_back(id);
    return out;
}

std::variant<std::vector<PlayerCard>, Reply> CardsInOrder(ApiContext& context, const SocialCaller& caller,
                                                          std::span<const std::int64_t> ids) {
    std::vector<std::int64_t> wanted;
    wanted.reserve(ids.size());
    std::unordered_map<std::int64_t, std::size_t> position;
    // emplace succeeds only at the first sight of an id, so 7, 3, 7 gives wanted 7, 3 with
    // positions 0 and 1.
    for (auto id : ids)
        if (position.emplace(id, wanted.size()).second) wanted.push_back(id);
    auto cards = caller.store.Cards(wanted, context.config.gameId);
    if (!cards) return StorageFailure();
    std::vector<PlayerCard> out = std::move(*cards);
    // Restores the order of the request whatever order the store answered in. An id without a card
    // leaves no gap or placeholder.
    std::sort(out.begin(), out.end(),
              [&](const PlayerCard& a, const PlayerCard& b) { return position[a.id] < position[b.id]; });
    return out;
}

void DropCaller(std::vector<PlayerCard>& cards, const SocialCaller& caller) {
    std::erase_if(cards, [&](const PlayerCard& c) { return c.baseId == caller.card.baseId; });
}

Json PlayerJson(const PlayerCard& card, ApiContext& context) {
    const std::int64_t now = context.now();
    // The later of the tracked activity and the stored login counts; a player with no tracked
    // activity falls back to the login.
    const std::int64_t seen = std::max(context.activity->LastSeen(card.id).value_or(0), card.lastLoginAt);
    const bool online = now - seen < context.config.onlineSeconds;
    Json out = Json::object();
    out["BaseId"] = std::to_string(card.baseId);
    out["Id"] = std::to_string(card.id);
    out["ProfileId"] = card.profileId;
    out["DisplayName"] = card.displayName;
    out["Avatar"] = card.avatar;
    out["Rank"] = card.rank;
    out["Data"] = PlayerDataJson(card.data);
    out["isOnline"] = online;
    // Whole minutes, rounded down: 150 seconds ago gives 2. The clamp keeps a time ahead of now
    // from showing as negative.
    out["lastActiveSince"] = std::max<std::int64_t>(0, now - seen) / 60;
    out["isAvailable"] = online && !context.rooms->IsInRoom(card.id);
    return out;
}

}  // namespace server
