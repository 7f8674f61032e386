#pragma once
// The game's backend client: one operation per endpoint, over the run's ApiSession (the
// login state and the retry slot). Every operation frames its fields, posts them through HTTP and hands the
// reply, read into its result record, to the caller's callback on the main thread.
//
// Adding an operation: declare it below with its group, and define it in the group's
// .cpp as Parameters (GameAndToken() first as a rule) + SendRequest<Result>(Url(path),
// ..., Forward(callback, rules)) with the endpoint's own error rules, if any.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "modules/baas/AccountRecords.h"
#include "modules/baas/ApiSession.h"
#include "modules/baas/CatalogueRecords.h"
#include "modules/baas/ErrorRules.h"
#include "modules/baas/GlobalSettingsRecords.h"
#include "modules/baas/HTTP.h"
#include "modules/baas/LoginRecords.h"
#include "modules/baas/NetworkRecords.h"
#include "modules/baas/Parameters.h"
#include "modules/baas/QuestionRecords.h"
#include "modules/baas/Request.h"
#include "modules/baas/Result.h"
#include "modules/baas/SaveRecords.h"
#include "modules/baas/SocialRecords.h"

#ifndef QILAA_BACKEND_URL
// Empty: the game runs its own reference backend on a loopback port.
#define QILAA_BACKEND_URL ""
#endif

namespace Tovaro::BaaS {

template <class T>
using ProcessApiCallback = std::function<void(const T&)>;
using LastErrorMethodDelegate = std::function<void()>;

class API {
public:
    API() = delete;

    static inline std::string BaseURL = QILAA_BACKEND_URL;
    static inline const std::string GameName = "parvel_trip";

    // The state of the current engine's run; null when no engine runs (then nothing can
    // be sent either: transfers run on the engine).
    static ApiSession* Session();
    // The login token of the run, absent before the first login or without an engine.
    static std::optional<std::string> PlayerToken();

    // Replaces the build's base URL (the command line's --backend). Must be an http or
    // https URL; a missing trailing '/' is added. Returns false and keeps the old one
    // otherwise.
    static bool SetBaseURL(std::string_view url);

    // Re-sends the last request whose reply was an error, once.
    static void Retry();
    // Waits `delay` seconds, then retries. Start it on the caller's own object so that it
    // dies with it.
    static engine::Task<> RetryAfterWhile(float delay);

    // --- login and content ---
    static void LoginWithCustomID(const LoginWithCustomIDRequest& request,
                                  ProcessApiCallback<LoginResult> callback);
    static void LoginWithFacebook(const LoginWithFacebookRequest& request,
                                  ProcessApiCallback<LoginResult> callback);
    static void LogoutFromFacebook(const request& request, ProcessApiCallback<LogoutResult> callback);
    static void LinkWithFirebaseToken(const LinkWithFirebaseTokenRequest& request,
                                      ProcessApiCallback<LinkWithFirebaseTokenResult> callback);
    static void GetGlobalSettings(const GetGlobalSettingsRequest& request,
                                  ProcessApiCallback<GetGlobalSettingsResult> callback);
    static void GetQuestions(const GetQuestionsRequest& request,
                             ProcessApiCallback<GetQuestionsResult> callback);
    static void ReportQuestion(const ReportQuestionRequest& request, ProcessApiCallback<result> callback);
    static void GetAccountInfo(const GetAccountInfoRequest& request,
                               ProcessApiCallback<GetAccountInfoResult> callback);
    static void UpdateDisplayName(const UpdateDisplayNameRequest& request,
                                  ProcessApiCallback<UpdateDisplayNameResult> callback);
    static void UpdatePlayerDeepInfo(const UpdatePlayerDeepInfoRequest& request,
                                     ProcessApiCallback<UpdatePlayerDeepInfoResult> callback);

    // --- cloud save, account saves, player data and timers (ApiSave.cpp) ---
    static void SynchronizerSave(const SynchronizerSaveRequest& request,
                                 ProcessApiCallback<SynchronizerSaveResult> callback);
    static void SynchronizerLoad(const SynchronizerLoadRequest& request,
                                 ProcessApiCallback<SynchronizerLoadResult> callback);
    static void StartTimer(const StartTimerRequest& request, ProcessApiCallback<StartTimerResult> callback);
    static void TimerCheckIn(const TimerCheckInRequest& request, ProcessApiCallback<TimerCheckInResult> callback);
    static void UpdatePlayerData(const UpdatePlayerDataRequest& request,
                                 ProcessApiCallback<UpdatePlayerDataResult> callback);
    static void GetPlayerData(const GetPlayerDataRequest& request, ProcessApiCallback<GetPlayerDataResult> callback);
    static void UpdateAccountSave(const UpdateAccountSaveRequest& request, ProcessApiCallback<result> callback);
    static void GetAccountSave(const GetAccountSaveRequest& request,
                               ProcessApiCallback<GetAccountSaveResult> callback);

    // --- catalogue services (ApiCatalogue.cpp) ---
    static void CheckForOffers(const CheckForOffersRequest& request,
                               ProcessApiCallback<CheckForOffersResult> callback);
    static void TakeOffer(const TakeOfferRequest& request, ProcessApiCallback<TakeOfferResult> callback);
    static void GetOddsTableItems(const GetOddsTableItemsRequest& request,
                                  ProcessApiCallback<GetOddsTableItemsResult> callback);
    static void GetOddsTableItemProbability(const GetOddsTableItemProbabilityRequest& request,
                                            ProcessApiCallback<GetOddsTableItemProbabilityResult> callback);
    static void OnSuccessPurchase(const OnSuccessPurchaseRequest& request,
                                  ProcessApiCallback<OnSuccessPurchaseResult> callback);
    static void GetStraightRetentions(const GetStraightRetentionsRequest& request,
                                      ProcessApiCallback<GetStraightRetentionsResult> callback);
    static void RetentionCheckIn(const RetentionCheckInRequest& request,
                                 ProcessApiCallback<RetentionCheckInResult> callback);
    static void DailyChallengesList(const DailyChallengesListRequest& request,
                                    ProcessApiCallback<DailyChallengesListResult> callback);
    static void DailyChallengeEventCheckin(const DailyChallengeEventCheckinRequest& request,
                                           ProcessApiCallback<DailyChallengeEventCheckinResult> callback);
    static void GetSpecialEventsList(const GetSpecialEventsListRequest& request,
                                     ProcessApiCallback<GetSpecialEventsListResult> callback);

    // --- multiplayer rooms (ApiNetwork.cpp) ---
    static void JoinRoom(const JoinRoomRequest& request, ProcessApiCallback<JoinRoomResult> callback);
    // Sends nothing, and never calls back, when the request names no room.
    static void RPCCheck(const RPCCheckRequest& request, ProcessApiCallback<RPCCheckResult> callback);
    static void ManualRPC(const ManualRPCRequest& request, ProcessApiCallback<ManualRPCResult> callback);
    static void NetworkDisconnect(const NetworkDisconnectRequest& request,
                                  ProcessApiCallback<NetworkDisconnectResult> callback);

    // --- friends, friend challenges, scoreboards and the leaderboard (ApiSocial.cpp) ---
    static void GetFriendsPinsLocations(const GetFriendsPinsLocationsRequest& request,
                                        ProcessApiCallback<GetFriendsPinsLocationsResult> callback);
    // The friends scene's entry: through the social network's friend list when the player
    // is connected to it, else the backend's friends alone. The callback is remembered as
    // the session's onConnectedToFacebookCallBack; a failed social friend list is only
    // logged.
    static void GetAllFriends(const GetFriendsRequest& request, ProcessApiCallback<GetFriendsResult> callback);
    static void GetFriends(const GetFriendsRequest& request, ProcessApiCallback<GetFriendsResult> callback);
    static void FriendAdd(const FriendAddRequest& request, ProcessApiCallback<FriendAddResult> callback);
    static void FriendRequestResponse(const FriendRequestResponseRequest& request,
                                      ProcessApiCallback<FriendRequestResponseResult> callback);
    static void FriendRequestsList(const FriendRequestsListRequest& request,
                                   ProcessApiCallback<FriendRequestsListResult> callback);
    static void NotifyFriend(const NotifyFriendRequest& request, ProcessApiCallback<NotifyFriendResult> callback);
    static void PlayerSearch(const PlayerSearchRequest& request, ProcessApiCallback<PlayerSearchResult> callback);
    static void SendPlayerChallenge(const SendPlayerChallengeRequest& request,
                                    ProcessApiCallback<SendPlayerChallengeResult> callback);
    static void GetPlayerChallengeStatus(const GetPlayerChallengeStatusRequest& request,
                                         ProcessApiCallback<GetPlayerChallengeStatusResult> callback);
    static void CheckForSomeChallange(const CheckForSomeChallangeRequest& request,
                                      ProcessApiCallback<CheckForSomeChallangeResult> callback);
    static void RespondToAChallengeRequest(const RespondToAChallengeRequestRequest& request,
                                           ProcessApiCallback<RespondToAChallengeRequestResult> callback);
    static void GetScoreBoard(const GetScoreBoardRequest& request, ProcessApiCallback<GetScoreBoardResult> callback);
    static void WonScoreBoard(const WonScoreBoardRequest& request, ProcessApiCallback<WonScoreBoardResult> callback);
    static void LeaderBoard(const LeaderBoardRequest& request, ProcessApiCallback<LeaderBoardResult> callback);

    // --- shared by every operation ---
    static std::string Url(std::string_view path) { return BaseURL + std::string(path); }
    // "GameId" then "Token" (absent before the first login).
    static Parameters GameAndToken();

    template <JsonRecord T>
    static void SendRequest(std::string url, Parameters parameters, const request& request,
                            ProcessApiCallback<T> callback) {
        // Kept together: a retry sends exactly this again, with the same "Token".
        auto sent = std::make_shared<Sent<T>>(Sent<T>{std::move(url), std::move(parameters), request,
                                                      std::move(callback)});
        HTTP::sendToRemoteURL<T>(SendMethods::POST, sent->url, sent->parameters,
                                 [sent](T record) { Complete(sent, std::move(record)); });
    }

    // The endpoint completion of operations with nothing to do but their error rules.
    // The rules are kept by reference: pass a table with static storage.
    template <class T>
    static ProcessApiCallback<T> Forward(ProcessApiCallback<T> callback,
                                         std::span<const ErrorRule> rules = {}) {
        return [callback = std::move(callback), rules](const T& record) {
            if (rules.empty()) {
                if (callback) callback(record);
                return;
            }
            T mapped = record;
            ApplyErrorRules(mapped, rules);
            if (callback) callback(mapped);
        };
    }

private:
    template <class T>
    struct Sent {
        std::string url;
        Parameters parameters;
        request origin;
        ProcessApiCallback<T> callback;
    };

    static bool DroppedForScene(const request& origin, std::string_view typeName);

    template <class T>
    static void Complete(const std::shared_ptr<Sent<T>>& sent, T record) {
        if (DroppedForScene(sent->origin, T::TypeName)) return;
        if (ApiSession* session = Session(); session && record.isError) {
            session->LastErrorMethod = [sent] {
                SendRequest<T>(sent->url, sent->parameters, sent->origin, sent->callback);
            };
        }
        if (sent->callback) sent->callback(record);
    }
};

}  // namespace Tovaro::BaaS
