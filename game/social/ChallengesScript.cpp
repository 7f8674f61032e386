#include "game/social/ChallengesScript.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/DialogsUI.h"
#include "modules/baas/API.h"
#include "platform/Log.h"

using platform::Log;
using Tovaro::BaaS::API;

ChallengesScript* ChallengesScript::Instance() {
    engine::Engine* e = engine::Engine::Current();
    return e ? e->Scenes().FindComponent<ChallengesScript>() : nullptr;
}

void ChallengesScript::OnDestroy() { poll_.Stop(); }

void ChallengesScript::StartCheckingForChallenges(int delay) {
    poll_.Stop();
    poll_ = StartTask(CheckForChallenges(delay));
}

engine::Task<> ChallengesScript::CheckForChallenges(int delay) {
    GameManagerScript::Session().GotChallengerData.reset();
    co_await engine::Wait(delay);
    // Bound to this poller, which dies with its scene: a reply after the player left the
    // scene is dropped, which ends the polling. (Binding the request to the active scene
    // instead would drop the replies of the main scene's first checks at start-up, made
    // while the intro scene is still the active one, and end the polling for good.)
    Tovaro::BaaS::CheckForSomeChallangeRequest request;
    engine::Handle<ChallengesScript> self(this);
    API::CheckForSomeChallange(request, [self](const Tovaro::BaaS::CheckForSomeChallangeResult& result) {
        if (auto* poller = self.Get()) poller->OnCheckForSomeChallange(result);
    });
}

std::string ChallengesScript::DialogText(bool isDouble) {
    return std::string("قام صديقك بإرسال طلب تحدي ") + (isDouble ? "مضاعف" : "عادي") + ", هل تريد اللعب ضده؟";
}

void ChallengesScript::OnCheckForSomeChallange(const Tovaro::BaaS::CheckForSomeChallangeResult& result) {
    if (result.isError) {
        CheckForChallengesAfterWhile();
        return;
    }
    auto* game = GameManagerScript::Instance.Get();
    if (!game) return;
    // Set before the player answers: accepting goes into a match of this kind.
    GameManagerScript::Session().PrizeMultiplyFactor = result.IsDouble ? 2 : 1;
    engine::Handle<ChallengesScript> self(this);
    game->ShowChallengeDialog(result.Player, result.IsDouble ? DoubleTitle : NormalTitle, DialogText(result.IsDouble),
                              [self] {
                                  if (auto* poller = self.Get()) poller->RejectChallenge();
                              });
}

void ChallengesScript::RejectChallenge() {
    engine::Handle<ChallengesScript> self(this);
    GameManagerScript::RespondToChallenger(
        Tovaro::BaaS::ChallengeRequestType::reject, [self](const Tovaro::BaaS::RespondToAChallengeRequestResult& result) {
            if (auto* poller = self.Get()) poller->OnRejcetResult(result);
        });
    GameManagerScript::Session().GotChallengerData.reset();
}

void ChallengesScript::OnRejcetResult(const Tovaro::BaaS::RespondToAChallengeRequestResult&) {
    CheckForChallengesAfterWhile();
    Log::Info("OnRejcetResult");
}

void ChallengesScript::GoToFriendChallenge(const Tovaro::BaaS::player& Friend) {
    PermanentObjects::HideLoading();
    if (auto* dialogs = DialogsUI::Instance.Get(); dialogs && dialogs->Confirm) dialogs->Confirm->Hide();
    Log::Info("Let us challange {}", Friend.DisplayName);
    GameManagerScript::Session().GotChallengerData.reset();
    SceneLoader::GoToOnlineChallangeVSFriend(Friend);
}
