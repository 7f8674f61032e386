#pragma once
// Play again from the result screen: challenges the same opponent once more (a normal
// challenge) and watches for the answer under the loading indicator, asking every 3
// seconds; it goes into the match when the opponent accepts, or at once when the
// opponent has challenged the player back meanwhile, and offers to try again when the
// challenge is refused or left unanswered. Against the simulated opponent nothing is
// sent: it raises OnPlayAgainVsSimulated, and the match controller plays the replay.
#include <string_view>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Task.h"
#include "modules/baas/PlayerRecords.h"
#include "modules/baas/SocialRecords.h"

class OnlineChallengePlayAgain : public engine::Component {
public:
    static constexpr float StatusCheckInterval = 3;
    static constexpr std::string_view NoResponseText = "لم يتجاوب صديقك مع طلب التحدي, يمكنك المحاولة مرةً أخرى";
    static constexpr std::string_view RejectedText = "تم رفض طلب التحدي هذه المرة, يمكنك المحاولة مرةً أخرى";
    static constexpr std::string_view AgainCaption = "مرةً أخرى";
    static constexpr std::string_view CancelCaption = "إلغاء";

    // The opponent of the match just played (BaseId and Id as decimal text).
    Tovaro::BaaS::player Opponent;
    bool VsSimulated = false;

    // Play again against the simulated opponent.
    engine::Event<> OnPlayAgainVsSimulated;

    void PlayAgainOnClic();
    // The response watch, restarted until there is an answer.
    engine::Task<> CheckForChallenegeResponse();
    void OnChallengeResponseResult(const Tovaro::BaaS::GetPlayerChallengeStatusResult& result);

    // A confirmation dialog whose green button plays again (the rejected and no-response
    // outcomes share it).
    void ShowTryAgainDialog(std::string_view text);

private:
    void StartWatch();
    engine::TaskHandle watch_;
};
