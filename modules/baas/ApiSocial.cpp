// The friends, friend-challenge, scoreboard and leaderboard operations.
#include <memory>

#include "modules/baas/API.h"
#include "modules/social/SocialsManager.h"
#include "platform/Log.h"

namespace Tovaro::BaaS {

namespace {

// These tables are constants at namespace scope, so they are still there when the reply comes
// back, long after the call that named them has returned.
constexpr ErrorRule kFriendAddRules[] = {
    {"already_friends", std::nullopt, Error::AlreadyFriends},
    {"already_requested", std::nullopt, Error::AlreadyRequested},
};
// "already_friends" is repeated from the table above because a request is matched only against the
// rules passed with it.
constexpr ErrorRule kFriendRequestResponseRules[] = {
    {"already_friends", std::nullopt, Error::AlreadyFriends},
    {"no_friend_request_found", std::nullopt, Error::NoFriendRequestFound},
};
constexpr ErrorRule kChallengeStatusRules[] = {{"request_not_found", std::nullopt, Error::RequestNotFound}};
constexpr ErrorRule kCheckForChallengeRules[] = {{"no_challenger_found", std::nullopt, Error::NoChallengerFound}};
// Both codes match with any parameter, so the caller can tell a challenge that is gone from one
// that was already answered.
constexpr ErrorRule kChallengeResponseRules[] = {
    {"request_not_found", std::nullopt, Error::RequestNotFound},
    {"already_responded", std::nullopt, Error::AlreadyResponded},
};

// The form's "PlayerId" and its text, after "GameId" and "Token".
Parameters WithPlayerId(std::string playerId) {
    Parameters p = API::GameAndToken();
    // The id is wrapped as a present value, so even an empty one is handed to Add as text and not
    // as an absent field.
    p.Add("PlayerId", std::optional<std::string>(std::move(playerId)));
    return p;
}

// Both handlers of one social friend-list answer, removed together by whichever runs.
struct FriendListWait {
    // Both handlers capture one shared pointer to this struct, so it lives for as long as either
    // of them is still held.
    engine::Connection success;
    engine::Connection failure;
    // Ending both together matters because only one of the two events answers a request. The
    // handler that did not run would otherwise stay connected and react to the answer of a later
    // request.
    void End() {
        success.Disconnect();
        failure.Disconnect();
    }
};

}  // namespace

void API::GetFriendsPinsLocations(const GetFriendsPinsLocationsRequest& request,
                                  ProcessApiCallback<GetFriendsPinsLocationsResult> callback) {
    Parameters p = GameAndToken();
    // The list of friends is flattened into a single form field of JSON text.
    p.Add("Friends", std::optional<std::string>(request.FriendsJsonText()));
    SendRequest<GetFriendsPinsLocationsResult>(Url("player/friend/pins.php"), std::move(p), request,
                                               Forward(std::move(callback)));
}

// Runs in two stages when Facebook is logged in: the social layer is asked for the friends, then
// their ids go to the backend through GetFriends. Without that login it goes straight to
// GetFriends with no Facebook ids.
void API::GetAllFriends(const GetFriendsRequest& request, ProcessApiCallback<GetFriendsResult> callback) {
    using Social::PlatformType;
    using Social::SocialsManager;
    // Copied, not moved, because the path without Facebook still needs the original to hand to
    // GetFriends.
    if (ApiSession* session = Session()) session->onConnectedToFacebookCallBack = callback;
    if (!SocialsManager::IsLoggedIn(PlatformType::Facebook)) {
        // A fresh request rather than the caller's own, so any FacebookFriends the caller had set
        // are not sent while Facebook is logged out.
        GetFriendsRequest alone;
        alone.SceneBased = request.SceneBased;
        GetFriends(alone, std::move(callback));
        return;
    }
    // Shared because a handler has to be written before its own Connection exists. It captures the
    // pointer now and finds the Connection through it once Add has returned and the assignment is
    // done.
    auto wait = std::make_shared<FriendListWait>();
    wait->success = SocialsManager::OnGetFriendsSuccess.Add(
        [wait](PlatformType type, const std::vector<Social::SocialProfile>& friends) {
            // The event is shared by all platforms. An answer for another one is passed over with
            // both handlers left connected, still waiting for Facebook's.
            if (type != PlatformType::Facebook) return;
            // Done before the request goes out, so a further friend-list event cannot make this
            // wait send a second one.
            wait->End();
            platform::Log::Info("_GetFacebookFriends_onGetContactsFinished Count={}", friends.size());
            std::string ids;
            // A comma is added only once there is text before it: ids 11, 22 and 33 give
            // "11,22,33", a single 11 gives "11", and no friends give an empty text.
            for (const auto& f : friends) {
                if (!ids.empty()) ids += ',';
                ids += f.ProfileId;
            }
            GetFriendsRequest withFriends;
            withFriends.FacebookFriends = std::move(ids);
            // Whoever asked last gets the answer.
            GetFriends(withFriends, [](const GetFriendsResult& result) {
                // The session is looked up again when the reply arrives, not captured, because it
                // may be gone or replaced by then.
                if (ApiSession* session = Session(); session && session->onConnectedToFacebookCallBack)
                    session->onConnectedToFacebookCallBack(result);
            });
        });
    // The counterpart of the success handler, with the same platform test. Ending the wait also
    // removes the success handler, so a later list is not taken for the answer to this request.
    wait->failure = SocialsManager::OnGetFriendsFailed.Add([wait](PlatformType type, const std::string& message) {
        if (type != PlatformType::Facebook) return;
        wait->End();
        platform::Log::Warning("_GetFacebookFriends_onGetContactsFailed {}", message);
    });
    // Asked last, once both handlers are connected, so that an answer given during the call itself
    // is not missed.
    SocialsManager::GetFriends(PlatformType::Facebook);
}

// The backend half of GetAllFriends, also usable alone. It sends the FacebookFriends it is given
// and does not contact the social layer or touch the stored callback.
void API::GetFriends(const GetFriendsRequest& request, ProcessApiCallback<GetFriendsResult> callback) {
    Parameters p = GameAndToken();
    p.Add("FacebookFriends", request.FacebookFriends);
    SendRequest<GetFriendsResult>(Url("player/friend/friends_list.php"), std::move(p), request,
                                  Forward(std::move(callback)));
}

// The rules separate two refusals a player can run into, being friends already and having asked
// already, from other failures.
void API::FriendAdd(const FriendAddRequest& request, ProcessApiCallback<FriendAddResult> callback) {
    SendRequest<FriendAddResult>(Url("player/friend/add.php"), WithPlayerId(request.PlayerId), request,
                                 Forward(std::move(callback), kFriendAddRules));
}

void API::FriendRequestResponse(const FriendRequestResponseRequest& request,
                                ProcessApiCallback<FriendRequestResponseResult> callback) {
    Parameters p = WithPlayerId(request.PlayerId);
    // The answer goes out as the name FriendRequestTypeName returns, not as a number, so changing
    // those names changes what the backend receives.
    p.Add("Type", std::optional<std::string>(FriendRequestTypeName(request.Type)));
    SendRequest<FriendRequestResponseResult>(Url("player/friend/response.php"), std::move(p), request,
                                             Forward(std::move(callback), kFriendRequestResponseRules));
}

void API::FriendRequestsList(const FriendRequestsListRequest& request,
                             ProcessApiCallback<FriendRequestsListResult> callback) {
    SendRequest<FriendRequestsListResult>(Url("player/friend/friend_requests.php"), GameAndToken(), request,
                                          Forward(std::move(callback)));
}

// PlayerId is passed on just as the request holds it, without the wrapping WithPlayerId does.
void API::NotifyFriend(const NotifyFriendRequest& request, ProcessApiCallback<NotifyFriendResult> callback) {
    Parameters p = GameAndToken();
    p.Add("PlayerId", request.PlayerId);
    SendRequest<NotifyFriendResult>(Url("player/friend/notify.php"), std::move(p), request,
                                    Forward(std::move(callback)));
}

void API::PlayerSearch(const PlayerSearchRequest& request, ProcessApiCallback<PlayerSearchResult> callback) {
    Parameters p = GameAndToken();
    // All search words travel as one text, unsplit and unchanged.
    p.Add("Keywords", std::optional<std::string>(request.Keywords));
    SendRequest<PlayerSearchResult>(Url("player/search.php"), std::move(p), request, Forward(std::move(callback)));
}

void API::SendPlayerChallenge(const SendPlayerChallengeRequest& request,
                              ProcessApiCallback<SendPlayerChallengeResult> callback) {
    Parameters p = WithPlayerId(request.PlayerId);
    // A normal challenge leaves the field out.
    p.Add("IsDouble", request.IsDouble ? std::optional<std::string>("1") : std::nullopt);
    SendRequest<SendPlayerChallengeResult>(Url("player/challenge/add.php"), std::move(p), request,
                                           Forward(std::move(callback)));
}

// Asks about the challenge with one given player. A "request_not_found" reply becomes
// RequestNotFound, which sets a missing challenge apart from a failed call.
void API::GetPlayerChallengeStatus(const GetPlayerChallengeStatusRequest& request,
                                   ProcessApiCallback<GetPlayerChallengeStatusResult> callback) {
    SendRequest<GetPlayerChallengeStatusResult>(Url("player/challenge/status.php"), WithPlayerId(request.PlayerId),
                                                request, Forward(std::move(callback), kChallengeStatusRules));
}

// No player is named, as the backend is to find one. Finding none arrives as a failed reply, so
// callers should expect NoChallengerFound as an ordinary outcome.
void API::CheckForSomeChallange(const CheckForSomeChallangeRequest& request,
                                ProcessApiCallback<CheckForSomeChallangeResult> callback) {
    SendRequest<CheckForSomeChallangeResult>(Url("player/challenge/check_for_challenge.php"), GameAndToken(),
                                             request, Forward(std::move(callback), kCheckForChallengeRules));
}

void API::RespondToAChallengeRequest(const RespondToAChallengeRequestRequest& request,
                                     ProcessApiCallback<RespondToAChallengeRequestResult> callback) {
    Parameters p = WithPlayerId(request.PlayerId);
    // Sent by name, as in FriendRequestResponse, but through the challenge's own set of names.
    p.Add("Type", std::optional<std::string>(ChallengeRequestTypeName(request.Type)));
    SendRequest<RespondToAChallengeRequestResult>(Url("player/challenge/response.php"), std::move(p), request,
                                                  Forward(std::move(callback), kChallengeResponseRules));
}

void API::GetScoreBoard(const GetScoreBoardRequest& request, ProcessApiCallback<GetScoreBoardResult> callback) {
    SendRequest<GetScoreBoardResult>(Url("player/scoreboard/get.php"), WithPlayerId(request.PlayerId), request,
                                     Forward(std::move(callback)));
}

// Sends the same form as GetScoreBoard, so the path alone makes the difference. No score or count
// goes along, only whose board is meant.
void API::WonScoreBoard(const WonScoreBoardRequest& request, ProcessApiCallback<WonScoreBoardResult> callback) {
    SendRequest<WonScoreBoardResult>(Url("player/scoreboard/won.php"), WithPlayerId(request.PlayerId), request,
                                     Forward(std::move(callback)));
}

// Limit and Page are sent as given, with no range check on this side.
void API::LeaderBoard(const LeaderBoardRequest& request, ProcessApiCallback<LeaderBoardResult> callback) {
    Parameters p = GameAndToken();
    p.Add("Limit", request.Limit).Add("Page", request.Page);
    SendRequest<LeaderBoardResult>(Url("leaderboard/list.php"), std::move(p), request, Forward(std::move(callback)));
}

}  // namespace Tovaro::BaaS
