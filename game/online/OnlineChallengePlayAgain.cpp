/*
 * Sends the last opponent a new challenge and polls the service for the answer. A press sends the
 * request, and a successful reply starts the watch. Each turn of the watch asks for the status
 * once and hands the reply to OnChallengeResponseResult, which either starts the next turn or ends
 * the flow. The loading indicator goes up with the request and stays up between turns. Replies and
 * dialog clicks can come after the component has gone, so their callbacks hold a Handle and look
 * it up first.
 */
#include "game/online/OnlineChallengePlayAgain.h"

#include <string>

#include "engine/Handle.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/PermanentObjects.h"
#include "game/ui/DialogsUI.h"
#include "modules/baas/API.h"
#include "platform/Log.h"

using platform::Log;
using Tovaro::BaaS::API;
using Tovaro::BaaS::Error;

void OnlineChallengePlayAgain::PlayAgainOnClic() {
    if (VsSimulated) {
        OnPlayAgainVsSimulated.Invoke();
        return;
    }
    Log::Info("PlayAgainOnClic vs BaseId= {}", Opponent.BaseId);
    Tovaro::BaaS::SendPlayerChallengeRequest request;
    request.PlayerId = Opponent.BaseId;
    request.IsDouble = false;
    PermanentObjects::ShowLoading();
    engine::Handle<OnlineChallengePlayAgain> self(this);
    API::SendPlayerChallenge(request, [self](const Tovaro::BaaS::SendPlayerChallengeResult& result) {
        if (result.isError) {
            Log::Info("PlayAgainOnClic.Error {}", Tovaro::BaaS::ErrorName(result.Error));
            PermanentObjects::HideLoading();
            return;
        }
        // If the component has gone by the time the reply comes, no watch will run to take the
        // indicator down, so it is hidden here.
        if (auto* again = self.Get()) again->StartWatch();
        else PermanentObjects::HideLoading();
    });
}

void OnlineChallengePlayAgain::StartWatch() {
    // Ends the earlier turn before its handle is overwritten, so two turns are not left waiting
    // side by side.
    watch_.Stop();
    watch_ = StartTask(CheckForChallenegeResponse());
}

// One turn, not a loop: it ends once the status request is sent, and the reply decides whether
// StartWatch runs another. Requests are therefore 3 seconds plus the reply time apart and do not
// pile up on a slow connection.
engine::Task<> OnlineChallengePlayAgain::CheckForChallenegeResponse() {
    // Looked at before the wait, so a challenge already received is taken without delay; one that
    // arrives during the wait is noticed at the start of the next turn at the earliest.
    GameSession& session = GameManagerScript::Session();
    // The opponent challenged the player back meanwhile: straight into that match.
    if (session.GotChallengerData && session.GotChallengerData->BaseId == Opponent.BaseId) {
        PermanentObjects::HideLoading();
        GameManagerScript::GoToFriendChallenge(session.GotChallengerData);
        co_return;
    }
    co_await engine::Wait(StatusCheckInterval);
    Tovaro::BaaS::GetPlayerChallengeStatusRequest request;
    request.SceneBased = true;
    request.PlayerId = Opponent.BaseId;
    engine::Handle<OnlineChallengePlayAgain> self(this);
    API::GetPlayerChallengeStatus(request, [self](const Tovaro::BaaS::GetPlayerChallengeStatusResult& result) {
        if (auto* again = self.Get()) again->OnChallengeResponseResult(result);
    });
}

void OnlineChallengePlayAgain::OnChallengeResponseResult(const Tovaro::BaaS::GetPlayerChallengeStatusResult& result) {
    if (result.isError) {
        // A lost connection says nothing about the opponent's answer, so the watch goes on, with
        // no limit on the number of turns. Other errors end it.
        if (result.Error == Error::InternetConnection) {
            StartWatch();
            return;
        }
        PermanentObjects::HideLoading();
        ShowTryAgainDialog(NoResponseText);
        return;
    }
    Log::Info("OnChallengeResponseResult {}", result.Status);
    if (result.Status == "pending") {
        StartWatch();
        return;
    }
    // Any status but "pending" ends the watch, so the indicator comes down before the branches,
    // ahead of a dialog or the match.
    PermanentObjects::HideLoading();
    if (result.Status == "expired") {
        ShowTryAgainDialog(NoResponseText);
    } else if (result.Status == "accept") {
        Tovaro::BaaS::player opponent;
        opponent.Avatar = Opponent.Avatar;
        opponent.DisplayName = Opponent.DisplayName;
        opponent.BaseId = Opponent.BaseId;
        opponent.Id = Opponent.Id;
        GameManagerScript::GoToFriendChallenge(opponent);
    } else if (result.Status == "reject") {
        ShowTryAgainDialog(RejectedText);
    }
}

void OnlineChallengePlayAgain::ShowTryAgainDialog(std::string_view text) {
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return;
    engine::Handle<OnlineChallengePlayAgain> self(this);
    dialogs->GetConfirmDialog()
        .SetText(text)
        .SetGreenButtonText(AgainCaption)
        .SetRedButtonText(CancelCaption)
        .GreenButtonOnClick([self] {
            if (auto* again = self.Get()) again->PlayAgainOnClic();
        })
        .Show();
}
