#pragma once
// The friends' challenge poller of the main and friends scenes: it asks the backend
// every 6 seconds whether a friend has challenged the player and, when one has, shows
// the challenge dialog with the challenger's card (accept goes into the match, reject
// answers the friend and polling goes on). The poller lives in its scene, so leaving the
// scene ends the polling (a late reply is dropped); the scene that opens next starts its own.
#include <optional>

#include "engine/Component.h"
#include "engine/Task.h"
#include "modules/baas/PlayerRecords.h"
#include "modules/baas/SocialRecords.h"

class ChallengesScript : public engine::Component {
public:
    // Seconds between two checks that found nothing.
    static constexpr int CheckInterval = 6;

    // The poller of the running scene, or null.
    static ChallengesScript* Instance();

    // Starts a check after `delay` whole seconds (a running one is replaced).
    void StartCheckingForChallenges(int delay);
    engine::Task<> CheckForChallenges(int delay);
    void CheckForChallengesAfterWhile() { StartCheckingForChallenges(CheckInterval); }
    void OnCheckForSomeChallange(const Tovaro::BaaS::CheckForSomeChallangeResult& result);
    void RejectChallenge();
    void OnRejcetResult(const Tovaro::BaaS::RespondToAChallengeRequestResult& result);
    // The player's own challenge was accepted (the friends scene's watch): into the
    // match against this friend, in the friend mode.
    static void GoToFriendChallenge(const Tovaro::BaaS::player& Friend);

    // The dialog's wording for a double or a normal challenge.
    static constexpr std::string_view DoubleTitle = "طلب تحدي مضاعف";
    static constexpr std::string_view NormalTitle = "طلب تحدي عادي";
    static std::string DialogText(bool isDouble);

protected:
    void OnDestroy() override;

private:
    engine::TaskHandle poll_;
};
