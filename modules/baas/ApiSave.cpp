// The cloud save, account saves, player data and server timer operations.
#include "modules/baas/API.h"

namespace Tovaro::BaaS {

namespace {

// A save refused for its "Ver" means another device saved first.
constexpr ErrorRule kSynchronizerSaveRules[] = {{"wrong", "Ver", Error::Conflict}};
// With no parameter given, the rule matches on the code alone: "already_requested" becomes
// AlreadyRequested whatever parameter the reply names.
constexpr ErrorRule kStartTimerRules[] = {{"already_requested", std::nullopt, Error::AlreadyRequested}};
// The two codes differ, so at most one rule can match and their order does not matter. A failed
// reply with another code keeps the Error it already had.
constexpr ErrorRule kTimerCheckInRules[] = {
    {"request_not_found", std::nullopt, Error::RequestNotFound},
    {"wrong_request", std::nullopt, Error::WrongRequest},
};

}  // namespace

// Ver travels with the value so that the backend can refuse an outdated save. A refusal of "wrong"
// for "Ver" reaches the caller as Conflict, while "wrong" for "SaveKey" matches no rule and keeps
// its Error.
void API::SynchronizerSave(const SynchronizerSaveRequest& request,
                           ProcessApiCallback<SynchronizerSaveResult> callback) {
    Parameters p = GameAndToken();
    p.Add("Value", request.Value).Add("Ver", request.Ver).Add("SaveKey", request.SaveKey);
    SendRequest<SynchronizerSaveResult>(Url("sync/save.php"), std::move(p), request,
                                        Forward(std::move(callback), kSynchronizerSaveRules));
}

// No field of the request goes into the form: the game and the token alone say whose save is
// meant.
void API::SynchronizerLoad(const SynchronizerLoadRequest& request,
                           ProcessApiCallback<SynchronizerLoadResult> callback) {
    SendRequest<SynchronizerLoadResult>(Url("sync/load.php"), GameAndToken(), request, Forward(std::move(callback)));
}

// Name is the handle of the timer, and TimerCheckIn has to send the same one to refer to it.
void API::StartTimer(const StartTimerRequest& request, ProcessApiCallback<StartTimerResult> callback) {
    Parameters p = GameAndToken();
    p.Add("Name", request.Name).Add("Duration", request.Duration);
    SendRequest<StartTimerResult>(Url("player/timer/start.php"), std::move(p), request,
                                  Forward(std::move(callback), kStartTimerRules));
}

// Only the name is sent, not a duration or a local time. The two refusals in the rules let the
// caller tell an unknown request from a wrong one.
void API::TimerCheckIn(const TimerCheckInRequest& request, ProcessApiCallback<TimerCheckInResult> callback) {
    Parameters p = GameAndToken();
    p.Add("Name", request.Name);
    SendRequest<TimerCheckInResult>(Url("player/timer/checkin.php"), std::move(p), request,
                                    Forward(std::move(callback), kTimerCheckInRules));
}

void API::UpdatePlayerData(const UpdatePlayerDataRequest& request,
                           ProcessApiCallback<UpdatePlayerDataResult> callback) {
    Parameters p = GameAndToken();
    // The whole object goes out as one form field of JSON text. The text is made here, so changing
    // the data afterwards does not alter this form.
    p.Add("Data", std::optional<std::string>(request.Data.ToJsonText()));
    SendRequest<UpdatePlayerDataResult>(Url("player/data/set.php"), std::move(p), request,
                                        Forward(std::move(callback)));
}

void API::GetPlayerData(const GetPlayerDataRequest& request, ProcessApiCallback<GetPlayerDataResult> callback) {
    SendRequest<GetPlayerDataResult>(Url("player/data/get.php"), GameAndToken(), request,
                                     Forward(std::move(callback)));
}

// Type names the save to write, and GetAccountSave sends the same field to read one. The reply is
// the plain base record, so isError is what tells the outcome.
void API::UpdateAccountSave(const UpdateAccountSaveRequest& request, ProcessApiCallback<result> callback) {
    Parameters p = GameAndToken();
    p.Add("Type", request.Type).Add("Value", request.Value);
    SendRequest<result>(Url("player/save/update.php"), std::move(p), request, Forward(std::move(callback)));
}

void API::GetAccountSave(const GetAccountSaveRequest& request, ProcessApiCallback<GetAccountSaveResult> callback) {
    Parameters p = GameAndToken();
    p.Add("Type", request.Type);
    SendRequest<GetAccountSaveResult>(Url("player/save/get.php"), std::move(p), request,
                                      Forward(std::move(callback)));
}

}  // namespace Tovaro::BaaS
