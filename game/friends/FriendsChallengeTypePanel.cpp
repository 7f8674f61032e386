/*
 * Switches the panel's object on and off, dropping old button handlers at each showing so that
 * earlier choices cannot run again.
 */
#include "game/friends/FriendsChallengeTypePanel.h"

#include "engine/GameObject.h"

void FriendsChallengeTypePanel::Show() {
    Owner().SetActive(true);
    if (auto* normal = NormalChallange.Get()) normal->OnClick.Clear();
    if (auto* twice = DoubleChallange.Get()) twice->OnClick.Clear();
}

void FriendsChallengeTypePanel::Hide() { Owner().SetActive(false); }
