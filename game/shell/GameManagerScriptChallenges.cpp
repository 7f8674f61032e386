// The game state's part of the challenge requests: the replay poller after an online
// match, the dialog of an incoming challenge with the challenger's card, and the
// answers to it. The friends' poller of the main and friends scenes (ChallengesScript)
// shares the dialog and the acceptance.
#include "game/shell/GameManagerScript.h"

#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/social/ChallengerUIScript.h"
#include "game/ui/DialogsUI.h"
#include "modules/baas/API.h"
#include "platform/Log.h"

using platform::Log;
using Tovaro::BaaS::API;
using Tovaro::BaaS::ChallengeRequestType;

// Both answers go through here. The id is copied into the request, so the caller may clear
// GotChallengerData as soon as this returns. With no challenger recorded the request still goes
// out, with an empty id.
void GameManagerScript::RespondToChallenger(
    ChallengeRequestType type, Tovaro::BaaS::ProcessApiCallback<Tovaro::BaaS::RespondToAChallengeRequestResult> then) {
    Tovaro::BaaS::RespondToAChallengeRequestRequest request;
    const auto& challenger = Session().GotChallengerData;
    request.PlayerId = challenger ? challenger->Id : std::string();
    request.Type = type;
    API::RespondToAChallengeRequest(request, std::move(then));
}

// Begins a new series: the counter restarts, and while CheckForGameReplayAnyWay stays true failed
// checks don't end it. Dropping the old challenger keeps it from being taken for the one found
// next, and stopping the earlier task keeps two series from running side by side.
void GameManagerScript::CheckForGameReplayRequest() {
    GameSession& session = Session();
    session.CheckForGameReplayRequestCounter = 0;
    session.CheckForGameReplayAnyWay = true;
    session.GotChallengerData.reset();
    replayPoll_.Stop();
    replayPoll_ = StartTask(ReplayRequestPoll());
}

// One task makes one check; a failed answer starts the next task, so the series is a chain and not
// a loop. Each check waits a second first.
engine::Task<> GameManagerScript::ReplayRequestPoll() {
    co_await engine::Wait(1);
    // The answer may arrive after this object is gone; the handle then yields null and the chain
    // ends.
    engine::Handle<GameManagerScript> self(this);
    API::CheckForSomeChallange({}, [self](const Tovaro::BaaS::CheckForSomeChallangeResult& result) {
        auto* game = self.Get();
        if (!game) return;
        GameSession& session = Session();
        // Any error counts as "no challenge yet", a failed request included. Either condition
        // alone keeps the chain going.
        if (result.isError &&
            (session.CheckForGameReplayRequestCounter < ReplayChecksAfterFinish || session.CheckForGameReplayAnyWay)) {
            game->replayPoll_ = game->StartTask(game->ReplayRequestPoll());
            return;
        }
        Log::Info("No more CheckForGameReplayRequest, CheckForGameReplayRequestCounter={}, result.Error={}, "
                  "CheckForGameReplayAnyWay={}",
                  session.CheckForGameReplayRequestCounter, Tovaro::BaaS::ErrorName(result.Error),
                  session.CheckForGameReplayAnyWay);
        game->OnCheckForSomeChallange(result);
    });
    // Counted once the request is sent, so an answer arriving later already sees its own check
    // included. With the flag off, the 16th check raises the counter from 15 to 16, 16 < 16 fails,
    // and an error ends the polling.
    ++Session().CheckForGameReplayRequestCounter;
}

// Also reached with an error when the checks have run out, which is why it returns on one. No
// further check is started here: after a found challenge, polling resumes only once a rejection is
// answered.
void GameManagerScript::OnCheckForSomeChallange(const Tovaro::BaaS::CheckForSomeChallangeResult& result) {
    if (result.isError) return;
    const Tovaro::BaaS::player& p = result.Player;
    // The friends' poller of the scene found the same challenge first: its dialog, whose
    // answer lets that poller go on, stays as it is.
    const auto& open = Session().GotChallengerData;
    auto* dialogs = DialogsUI::Instance.Get();
    // All of it must hold: the same id and a dialog still on screen. The same challenger with the
    // dialog closed, or a different one, gets a new dialog.
    if (open && open->Id == p.Id && dialogs && dialogs->Confirm && dialogs->Confirm->IsShown()) return;
    Log::Info("OnCheckForSomeChallange {}", p.DisplayName);
    ShowChallengeDialog(p, p.DisplayName, "قام خصمك بإرسال طلب تحدي, هل تريد اللعب ضده؟", [] {
        if (auto* game = Instance.Get()) game->RejectChallenge();
    });
}

// A missing card or profile only leaves out the challenger's picture and name; the question is
// still asked.
void GameManagerScript::ShowChallengeDialog(const Tovaro::BaaS::player& challenger, std::string_view title,
                                            std::string_view text, std::function<void()> reject) {
    auto* objects = PermanentObjects::Instance.Get();
    auto* cardObject = objects ? objects->Challenger.Get() : nullptr;
    auto* card = cardObject ? cardObject->GetComponent<ChallengerUIScript>() : nullptr;
    if (auto* profile = card ? card->Profile.Get() : nullptr) {
        // The text widget shapes Arabic names itself and leaves Latin ones as they are.
        if (auto* name = profile->Name.Get(); name && !challenger.DisplayName.empty())
            name->SetText(challenger.DisplayName);
        FillImageSpriteFromURL(profile->Image, challenger.Avatar);
    }
    // Set before the dialog is shown, because both buttons answer whoever is recorded here.
    Session().GotChallengerData = challenger;
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return;
    auto& dialog = dialogs->GetConfirmDialog();
    if (cardObject) dialog.AddChild(*cardObject);
    dialog.SetTitle(title)
        .SetText(text)
        .SetGreenButtonText(AcceptCaption)
        .SetRedButtonText(RejectCaption)
        .GreenButtonOnClick([] { AcceptChallenge(); })
        .RedButtonOnClick(std::move(reject))
        .Show();
}

// GotChallengerData stays in place until the backend answers, since OnAcceptResult reads it again
// to know whose match to enter.
void GameManagerScript::AcceptChallenge() {
    RespondToChallenger(ChallengeRequestType::accept,
                        [](const Tovaro::BaaS::RespondToAChallengeRequestResult& result) { OnAcceptResult(result); });
}

void GameManagerScript::OnAcceptResult(const Tovaro::BaaS::RespondToAChallengeRequestResult&) {
    GoToFriendChallenge(Session().GotChallengerData);
    Log::Info("OnAcceptResult");
}

void GameManagerScript::RejectChallenge() {
    RespondToChallenger(ChallengeRequestType::reject, [](const Tovaro::BaaS::RespondToAChallengeRequestResult& result) {
        if (auto* game = Instance.Get()) game->OnRejcetResult(result);
    });
    Session().GotChallengerData.reset();
}

// Polling resumes whether or not the backend took the rejection, and the flag is left alone. With
// the flag off and the counter already at 16 or more, one more check is made and an error then
// ends it.
void GameManagerScript::OnRejcetResult(const Tovaro::BaaS::RespondToAChallengeRequestResult&) {
    // The counter goes on from where it was.
    replayPoll_.Stop();
    replayPoll_ = StartTask(ReplayRequestPoll());
    Log::Info("OnRejcetResult");
}

// Friend is taken by value on purpose: callers pass GotChallengerData itself, which is reset below
// while Friend is still needed for the scene change.
void GameManagerScript::GoToFriendChallenge(std::optional<Tovaro::BaaS::player> Friend) {
    if (!Friend) return;
    if (auto* dialogs = DialogsUI::Instance.Get(); dialogs && dialogs->Confirm) dialogs->Confirm->Hide();
    Log::Info("Let us challange {}", Friend->DisplayName);
    Session().GotChallengerData.reset();
    if (SceneLoader::Instance) SceneLoader::GoToOnlineChallangeVSStranger(*Friend);
}
