// Friend challenges: sending one (normal or double), its status for the challenger, the
// check for a challenge addressed to the player, and the answer. A challenge is between
// players (base accounts), from the challenger to the one challenged, and at most one
// is pending per pair and direction.
#include <charconv>

#include "server/api/Endpoints.h"
#include "server/api/PushAnnouncer.h"
#include "server/api/SocialCaller.h"

namespace server {
namespace {

// Gives the card of the session's device account, whose group SendChallenge compares with the
// friend's. The caller's own card may belong to another account than the device's, so its group is
// not used directly. A Reply in the variant means that the card could not be had.
std::variant<PlayerCard, Reply> DeviceCard(ApiContext& context, const SocialCaller& caller) {
    // When the player is on the device account itself, its card is already loaded and the store is
    // not read again.
    if (caller.session.deviceAccountId == caller.card.id) return caller.card;
    const std::int64_t id = caller.session.deviceAccountId;
    // Cards takes a span of ids, so the single id has to be a named local that lives through the
    // call. A failed read and an empty result are kept apart: the first is a storage failure, the
    // second a wrong token.
    auto cards = caller.store.Cards(std::span(&id, 1), context.config.gameId);
    if (!cards) return StorageFailure();
    if (cards->empty()) return Wrong("Token", "the login token's device account is gone");
    return std::move(cards->front());
}

// Groups name the versions that can play together; the older one must update. Unknown
// groups never stop a challenge.
std::optional<Reply> CheckGroups(std::string_view mine, std::string_view theirs) {
    // Equal groups match whatever their form, so the comparison below sees only two different,
    // non-empty texts.
    if (mine.empty() || theirs.empty() || mine == theirs) return std::nullopt;
    long long a = 0, b = 0;
    // from_chars reports failure through ec instead of throwing. Both texts must begin with a
    // number for the numeric comparison to be used; if one does not, both are compared as text.
    const bool numbers = std::from_chars(mine.data(), mine.data() + mine.size(), a).ec == std::errc{} &&
                         std::from_chars(theirs.data(), theirs.data() + theirs.size(), b).ec == std::errc{};
    // Numbers are needed because text order puts "9" after "10". With mine "10" and theirs "9", b
    // < a is 9 < 10, so the friend is the older one; as text the answer would be the opposite.
    const bool friendOlder = numbers ? b < a : theirs < mine;
    // Both refusals share one error code, and the field name tells the client which side must
    // update: "friend_group" for the friend, "Group" for the caller.
    if (friendOlder) return Failure("groups_mismatch", "friend_group", "your friend's game must be updated first");
    return Failure("groups_mismatch", "Group", "your game must be updated first");
}

// Checks both players, then the flag, then the groups, and writes only when all of them pass, so a
// refused challenge leaves nothing in the store and sends no push.
Reply SendChallenge(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    QILAA_CHECKED(other, OtherPlayer(request, context, caller));
    // Left out, empty and "0" all mean a normal challenge; "1" means a double one. Other texts are
    // refused, not read as normal.
    const auto flag = request.FieldOr("IsDouble");
    if (!flag.empty() && flag != "1" && flag != "0") return Wrong("IsDouble", "IsDouble is 1 or left out");
    QILAA_CHECKED(device, DeviceCard(context, caller));
    if (auto refusal = CheckGroups(device.group, other.group)) return *refusal;
    // The clock is read once, so the start and the expiry are exactly challengeExpirySeconds
    // apart.
    const std::int64_t now = context.now();
    // The pair is given as base ids with the challenger first. AnswerChallenge passes the same
    // order seen from the other side, so the two calls must change together.
    if (!caller.store.SendChallenge(caller.card.baseId, other.baseId, caller.card.id, flag == "1", now,
                                    now + context.config.challengeExpirySeconds))
        return StorageFailure();
    // The push comes after the store has accepted the challenge, and its result is not looked at:
    // the challenge stands even if the announcement does not get through, and CheckForChallenge
    // can still find it.
    AnnounceToPlayer(context, other, caller.card, push_kind::kChallenge, flag == "1");
    return Success();
}

// Tells the challenger how the latest challenge to this player stands. Expiry is worked out here
// from the clock, so a row still stored as pending can be answered as expired without being
// changed.
Reply ChallengeStatus(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    QILAA_CHECKED(other, OtherPlayer(request, context, caller));
    auto challenge = caller.store.LatestChallenge(caller.card.baseId, other.baseId);
    if (!challenge) return StorageFailure();
    // The outer test is for a failed read, this inner one for a read that found no challenge.
    if (!*challenge) return Failure("request_not_found", "PlayerId", "you have not challenged this player");
    const std::int64_t left = (*challenge)->expiresAt - context.now();
    const bool pending = (*challenge)->status == challenge_status::kPending;
    Json out = Json::object();
    // With expiresAt 1000 and a clock of 940, left is 60: the stored status is answered with
    // ExpiresAfter 60. At 1000 left is 0, which already counts as expired, with ExpiresAfter 0. An
    // answered challenge keeps its stored status however old it is.
    out["Status"] = pending && left <= 0 ? std::string(challenge_status::kExpired) : (*challenge)->status;
    out["ExpiresAfter"] = pending && left > 0 ? left : 0;
    return Success(out);
}

// Looks from the challenged side: the store picks the oldest waiting challenge as of now, and the
// reply carries the sender's card and the double flag. It changes nothing, so asking again is
// harmless.
Reply CheckForChallenge(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    auto challenge = caller.store.OldestWaitingChallenge(caller.card.baseId, context.now());
    if (!challenge) return StorageFailure();
    if (*challenge) {
        const std::int64_t from = (*challenge)->fromAccount;
        auto cards = caller.store.Cards(std::span(&from, 1), context.config.gameId);
        if (!cards) return StorageFailure();
        // A challenge whose sender has no card any more is treated like no challenge at all and
        // falls through to the last reply.
        if (!cards->empty()) {
            Json out = Json::object();
            out["Player"] = PlayerJson(cards->front(), context);
            out["IsDouble"] = (*challenge)->isDouble;
            return Success(out);
        }
    }
    return Failure("no_challenger_found", "", "nobody is challenging you now");
}

// Records the caller's accept or reject. The roles are turned round from SendChallenge: here the
// other player is the challenger and the caller is the one challenged.
Reply AnswerChallenge(const Request& request, ApiContext& context) {
    QILAA_CHECKED(caller, CheckSocialCaller(request, context));
    QILAA_CHECKED(challenger, OtherPlayer(request, context, caller));
    const auto type = request.FieldOr("Type");
    if (type.empty()) return Missing("Type");
    // The accepted words are the status constants themselves, so changing a constant also changes
    // what clients have to send.
    if (type != challenge_status::kAccept && type != challenge_status::kReject)
        return Wrong("Type", "Type must be accept or reject");
    // The store decides and reports in one outcome whether the challenge was there, still open and
    // unanswered, so nothing is read beforehand that could be stale by the time of the write.
    auto outcome = caller.store.AnswerChallenge(challenger.baseId, caller.card.baseId,
                                                type == challenge_status::kAccept, context.now());
    if (!outcome) return StorageFailure();
    switch (*outcome) {
        case ChallengeAnswerOutcome::Answered:
            return Success();
        case ChallengeAnswerOutcome::NotFound:
            return Failure("request_not_found", "PlayerId", "this player has not challenged you");
        case ChallengeAnswerOutcome::Expired:
            return Failure("request_not_found", "PlayerId", "the challenge has expired");
        // This case leaves the switch for the reply below it, which also gives the function a
        // return on every path. An outcome added later without a case of its own would get that
        // same reply.
        case ChallengeAnswerOutcome::AlreadyResponded:
            break;
    }
    return Failure("already_responded", "PlayerId", "you have answered this challenge already");
}

}  // namespace

void RegisterChallengeEndpoints(Router& router) {
    router.Add("player/challenge/add.php", SendChallenge);
    router.Add("player/challenge/status.php", ChallengeStatus);
    router.Add("player/challenge/check_for_challenge.php", CheckForChallenge);
    router.Add("player/challenge/response.php", AnswerChallenge);
}

}  // namespace server
