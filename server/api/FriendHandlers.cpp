// Friends: the list (friends made here and the social network's friends who play), their
// pins on the map, friend requests and their answers, alerts, and the player search.
#include <algorithm>

#include "server/api/Endpoints.h"
#include "server/api/PushAnnouncer.h"
#include "server/api/SocialCaller.h"
#include "server/http/Utf8.h"
#include "server/model/SearchName.h"

namespace server {
namespace {

// The refusal text in CheckProfileIds spells this number out, so the two must be changed together.
constexpr std::size_t kMaxSocialFriends = 5000;
constexpr std::size_t kMaxProfileIdBytes = 256;
constexpr std::size_t kMaxKeywordsBytes = 128;
// Counts the players shown after the caller's own cards are dropped; PlayerSearch asks the store
// for one more.
constexpr std::size_t kMaxSearchResults = 20;

// Checks the ids before they go to the social network or the store. One bad id refuses the whole
// list, and an empty list passes. The field name is a parameter because FriendsList and
// FriendsPins receive the ids in different fields.
std::optional<Reply> CheckProfileIds(const std::vector<std::string>& ids, std::string_view field) {
    if (ids.size() > kMaxSocialFriends) return Wrong(field, std::string(field) + " names more than 5000 friends");
    for (const auto& id : ids) {
        if (id.empty() || id.size() > kMaxProfileIdBytes || HasControlCharacters(id))
            return Wrong(field, std::string(field) + " holds a profile id that is empty, too long or not printable");
    }
    return std::nullopt;
}

// "FacebookFriends": profile ids joined with ",".
std::vector<std::string> SplitIds(std::string_view text) {
    // "a,b" gives "a" and "b", and an empty text gives no ids. "a,,b" gives an empty id in the
    // middle, which CheckProfileIds then refuses, while the comma at the end of "a," adds nothing,
    // because the loop stops once the text is used up.
    std::vector<std::string> out;
    while (!text.empty()) {
        const auto comma = text.find(',');
        // Without a comma, find gives npos and substr takes the whole rest, so the last id needs
        // no separate handling.
        out.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

// The accounts of the social friends among `sent` that the network confirms.
std::variant<std::vector<std::int64_t>, Reply> SocialFriendAccounts(ApiContext& context, const SocialCaller& caller,
                                                                    const std::vector<std::string>& sent) {
    // The client's list is only a claim. Accounts are looked up for the confirmed profiles alone,
    // so naming a stranger's profile id does not bring up that player's account.
    QILAA_CHECKED(confirmed, ConfirmedFriendProfiles(context, caller, sent));
    // With nobody confirmed there is nothing to look up, and the result is an empty list, not an
    // error.
    if (confirmed.empty()) return std::vector<std::int64_t>{};
    auto accounts = caller.store.AccountsOfProfiles(confirmed);
    if (!accounts) return StorageFailure();
    return std::move(*accounts);
}

Json CardsJson(const std::vector<PlayerCard>& cards, ApiContext& context) {
    Json out = Json::array();
    for (const auto& c : cards) out.push_back(PlayerJson(c, context));
    return out;
}

// Joins two sources into one list: friends stored for this account, and social friends the network
// confirms. The ids are gathered first, then turned into cards, freed of the caller, and sorted in
// their JSON form. A failure in either source fails the whole request, so a client does not take a
// partial list for a full one.
Reply FriendsList(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    const auto sent = SplitIds(request.FieldOr("FacebookFriends"));
    if (auto refusal = CheckProfileIds(sent, "FacebookFriends")) return *refusal;
    auto ids = caller.store.Friends(caller.card.id);
    if (!ids) return StorageFailure();
    QILAA_CHECKED(social, SocialFriendAccounts(context, caller, sent));
    ids->insert(ids->end(), social.begin(), social.end());
    QILAA_CHECKED(cards, CardsInOrder(context, caller, *ids));
    // The caller has to go before the JSON is built, since the drop works on cards.
    DropCaller(cards, caller);
    Json friends = CardsJson(cards, context);
    // Who can play now first, then who is online, then who was seen last most recently.
    std::stable_sort(friends.begin(), friends.end(), [](const Json& a, const Json& b) {
        const auto key = [](const Json& f) {
            // false sorts before true, so the flags are negated to bring available and online
            // friends to the front. lastActiveSince is compared upwards because it is the time
            // gone by since the player was seen: of two offline friends, 60 comes before 3600.
            return std::tuple(!f["isAvailable"].get<bool>(), !f["isOnline"].get<bool>(),
                              f["lastActiveSince"].get<std::int64_t>());
        };
        return key(a) < key(b);
    });
    return Success(Json{{"Friends", std::move(friends)}});
}

// Answers with map data for the social friends the client names. Unlike FriendsList it does not
// add the friends stored here, so a stored friend appears only when also named and confirmed
// through a profile id.
Reply FriendsPins(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    const auto text = request.FieldOr("Friends");
    if (text.empty()) return Missing("Friends");
    // The false turns exceptions off: malformed text gives a discarded value, which is no array
    // and so gets the same refusal as valid JSON of another kind.
    const Json list = Json::parse(text, nullptr, false);
    if (!list.is_array()) return Wrong("Friends", "Friends must be a JSON array");
    std::vector<std::string> sent;
    for (const auto& f : list) {
        // The order of the tests matters: f is known to be an object before contains is trusted,
        // and the key is known to exist before the const [] reads it, which is undefined for an
        // absent key.
        if (!f.is_object() || !f.contains("ProfileId") || !f["ProfileId"].is_string())
            return Wrong("Friends", "each friend is an object with a ProfileId text");
        sent.push_back(f["ProfileId"].get<std::string>());
    }
    if (auto refusal = CheckProfileIds(sent, "Friends")) return *refusal;
    QILAA_CHECKED(ids, SocialFriendAccounts(context, caller, sent));
    QILAA_CHECKED(cards, CardsInOrder(context, caller, ids));
    DropCaller(cards, caller);
    Json pins = Json::array();
    for (const auto& c : cards) {
        // data is an optional, so it is tested before castleNode is read through it.
        if (!c.data || c.data->castleNode.empty()) continue;  // not on the map yet
        Json pin = Json::object();
        pin["Data"] = PlayerDataJson(c.data);
        pin["Info"] = PlayerJson(c, context);
        pins.push_back(std::move(pin));
    }
    return Success(Json{{"PlayersData", std::move(pins)}});
}

// Friendships are kept between account ids, whereas challenges use base ids; the two must not be
// mixed in store calls.
Reply FriendAdd(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    QILAA_CHECKED(other, OtherPlayer(request, context, caller));
    auto outcome = caller.store.RequestFriend(caller.card.id, other.id, context.now());
    if (!outcome) return StorageFailure();
    switch (*outcome) {
        case FriendAddOutcome::Requested:
        // Becoming friends at once and having merely asked are both plain successes; the reply
        // does not tell the client which of them happened.
        case FriendAddOutcome::BecameFriends:
            return Success();
        case FriendAddOutcome::AlreadyFriends:
            return Failure("already_friends", "PlayerId", "you are friends already");
        case FriendAddOutcome::AlreadyRequested:
            break;
    }
    return Failure("already_requested", "PlayerId", "you asked this player already");
}

// "accept" or "reject"; nullopt for anything else.
std::optional<bool> ReadAcceptance(const Request& request) {
    const auto type = request.FieldOr("Type");
    if (type == "accept") return true;
    if (type == "reject") return false;
    return std::nullopt;
}

Reply FriendResponse(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    QILAA_CHECKED(other, OtherPlayer(request, context, caller));
    // An empty Type is caught first so that it is reported as missing; ReadAcceptance alone would
    // make it look like a wrong value.
    if (request.FieldOr("Type").empty()) return Missing("Type");
    const auto accept = ReadAcceptance(request);
    if (!accept) return Wrong("Type", "Type must be accept or reject");
    // The caller is the one who was asked, and other is the one who asked. The request itself is
    // not looked up first: the store reports NoRequest when there is none to answer.
    auto outcome = caller.store.AnswerFriendRequest(caller.card.id, other.id, *accept, context.now());
    if (!outcome) return StorageFailure();
    switch (*outcome) {
        case FriendAnswerOutcome::Accepted:
        case FriendAnswerOutcome::Rejected:
            return Success();
        case FriendAnswerOutcome::AlreadyFriends:
            return Failure("already_friends", "PlayerId", "you are friends already");
        case FriendAnswerOutcome::NoRequest:
            break;
    }
    return Failure("no_friend_request_found", "PlayerId", "this player has not asked to be your friend");
}

// Lists the players whose requests the store returns for the caller, in the order CardsInOrder
// gives. No request at all is a success with an empty array.
Reply FriendRequests(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    auto ids = caller.store.FriendRequests(caller.card.id);
    if (!ids) return StorageFailure();
    QILAA_CHECKED(cards, CardsInOrder(context, caller, *ids));
    return Success(Json{{"Result", CardsJson(cards, context)}});
}

// Sends an alert to a friend. Friendship is settled first, then whether the player can be reached,
// then the alert is recorded, and last it is pushed. A stranger is therefore refused before the
// reply can reveal whether the player has a push token.
Reply NotifyFriend(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    QILAA_CHECKED(other, OtherPlayer(request, context, caller));
    // Alerts go to friends only, so nobody can flood strangers' phones.
    auto friends = caller.store.AreFriends(caller.card.id, other.id);
    if (!friends) return StorageFailure();
    bool isFriend = *friends;
    // The network is asked only when the stored friendship does not settle the matter and the
    // other player has a profile to ask about, which spares a remote call for friends made here.
    if (!isFriend && !other.profileId.empty()) {
        const std::string profile = other.profileId;
        QILAA_CHECKED(confirmed, ConfirmedFriendProfiles(context, caller, std::span(&profile, 1)));
        isFriend = !confirmed.empty();
    }
    if (!isFriend) return Wrong("PlayerId", "only friends can be alerted");
    if (!other.hasPushToken) return Failure("not_valid", "PlayerId", "this player cannot receive alerts");
    // The record is written before the push. If delivery then fails, the client gets an error but
    // the record stays.
    if (!caller.store.AddNotification(caller.card.id, other.id, "alert", context.now())) return StorageFailure();
    // Here the push is the purpose of the call, so its failure is reported, unlike in
    // SendChallenge, where the push only accompanies a stored challenge.
    if (!AnnounceToPlayer(context, other, caller.card, push_kind::kAlert))
        return Failure("failed", "PlayerId", "the alert could not be delivered; try again later");
    return Success();
}

// Turns the typed words into the form names are searched by, trims it, and asks the store. The raw
// text is limited and checked before SearchKey works on it.
Reply PlayerSearch(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    const auto keywords = request.FieldOr("Keywords");
    if (keywords.empty()) return Missing("Keywords");
    if (keywords.size() > kMaxKeywordsBytes) return Wrong("Keywords", "Keywords is too long");
    if (HasControlCharacters(keywords)) return Wrong("Keywords", "Keywords holds control characters");
    std::string key = SearchKey(keywords);
    const auto first = key.find_first_not_of(' ');
    // The key can be empty or all spaces even when Keywords was not. Such a key is refused here,
    // since it names nothing to search for.
    if (first == std::string::npos) return Wrong("Keywords", "Keywords holds no letters to look for");
    // For the key " ali ", first is 1 and the last non-space is at 3, so the length is 3 - 1 + 1 =
    // 3 and "ali" is left. The last position always exists, because the line above has found at
    // least one non-space.
    key = key.substr(first, key.find_last_not_of(' ') - first + 1);
    // One more than shown: the caller's other account may be among them.
    auto ids = caller.store.Search(key, caller.card.id, kMaxSearchResults + 1);
    if (!ids) return StorageFailure();
    QILAA_CHECKED(cards, CardsInOrder(context, caller, *ids));
    DropCaller(cards, caller);
    // The limit is applied after DropCaller. With 21 ids found and one of them the caller's, 20
    // remain; with none of them the caller's, the 21st is cut here.
    if (cards.size() > kMaxSearchResults) cards.resize(kMaxSearchResults);
    return Success(Json{{"Result", CardsJson(cards, context)}});
}

}  // namespace

// The handlers are local to this file, so their paths can be bound only here. Clients call these
// exact paths.
void RegisterFriendEndpoints(Router& router) {
    router.Add("player/friend/friends_list.php", FriendsList);
    router.Add("player/friend/pins.php", FriendsPins);
    router.Add("player/friend/add.php", FriendAdd);
    router.Add("player/friend/response.php", FriendResponse);
    router.Add("player/friend/friend_requests.php", FriendRequests);
    router.Add("player/friend/notify.php", NotifyFriend);
    router.Add("player/search.php", PlayerSearch);
}

}  // namespace server
