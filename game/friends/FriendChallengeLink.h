#pragma once
// The friends scene's two calls into the friend-challenge requests: starting the poller
// for challenges addressed to the player, and entering the match once a friend accepted
// the player's own challenge. Kept in one place so the scene does not depend on how the
// poller is hosted.
#include "modules/baas/PlayerRecords.h"

namespace FriendChallengeLink {

// Starts the friends' challenge poller after delay seconds (when the build has one).
void StartCheckingForChallenges(int delay);
// The friend accepted: close what is open and enter the online match against them.
void GoToFriendChallenge(const Tovaro::BaaS::player& Friend);

}  // namespace FriendChallengeLink
