/*
 * Clears the loading veil and the open confirm dialog before entering a friend's match, and passes
 * a start request to the challenge poller, which is skipped when no poller function is set.
 */
#include "game/friends/FriendChallengeLink.h"

#include "game/shell/GameManagerScript.h"
#include "game/shell/MainSceneManager.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/DialogsUI.h"
#include "platform/Log.h"

namespace FriendChallengeLink {

void StartCheckingForChallenges(int delay) {
    if (MainSceneManager::StartCheckingForChallenges)
        MainSceneManager::StartCheckingForChallenges(static_cast<float>(delay));
}

void GoToFriendChallenge(const Tovaro::BaaS::player& Friend) {
    PermanentObjects::HideLoading();
    if (auto* dialogs = DialogsUI::Instance.Get())
        if (auto* confirm = dialogs->Confirm.Get()) confirm->Hide();
    platform::Log::Info("Let us challange {}", Friend.DisplayName);
    // Friend is read again after this reset, so it must not refer to the session's own
    // GotChallengerData; callers pass a copy or another record.
    if (auto* session = GameSession::Current()) session->GotChallengerData.reset();
    SceneLoader::GoToOnlineChallangeVSFriend(Friend);
}

}  // namespace FriendChallengeLink
