#pragma once
// The opening checks of the friends, challenge, scoreboard and leaderboard endpoints
// (the game, the login token, the social storage being there), the other player a
// "PlayerId" names, and a player's record as other players see it.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "server/api/ApiContext.h"
#include "server/api/PlayerRecord.h"
#include "server/api/Replies.h"
#include "server/api/Request.h"

// Declares `name` as the value of a check that answers a value or a refusal, and returns
// the refusal from the handler when there is one.
#define QILAA_CHECKED(name, expression)                                         \
    auto name##_checked = (expression);                                          \
    if (auto* name##_refusal = std::get_if<Reply>(&name##_checked)) return *name##_refusal; \
    auto& name = std::get<0>(name##_checked)

namespace server {

struct SocialCaller {
    Session session;
    PlayerCard card;  // the session's account
    SocialStore& store;
};

std::variant<SocialCaller, Reply> CheckSocialCaller(const Request& request, ApiContext& context);

// The account a "PlayerId" field names (decimal), which must exist.
std::variant<PlayerCard, Reply> OtherPlayer(const Request& request, ApiContext& context, const SocialCaller& caller);

// Of the profile ids a client sent, those the social network lists as friends of the
// caller's own profile; a refusal when the network cannot be asked.
std::variant<std::vector<std::string>, Reply> ConfirmedFriendProfiles(ApiContext& context, const SocialCaller& caller,
                                                                      std::span<const std::string> sent);

// The cards of the ids in their order, each account once.
std::variant<std::vector<PlayerCard>, Reply> CardsInOrder(ApiContext& context, const SocialCaller& caller,
                                                          std::span<const std::int64_t> ids);
// Leaves out the caller's own accounts (its device and its social one).
void DropCaller(std::vector<PlayerCard>& cards, const SocialCaller& caller);

// A player record on the wire, with the player's online state; never its token.
Json PlayerJson(const PlayerCard& card, ApiContext& context);

}  // namespace server
