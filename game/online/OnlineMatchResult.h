#pragma once
// What the result screen of an online match shows and acts on, as one plain value: both
// players' names and pictures, their right and wrong answers, the prize factor, how the
// match was entered and the opponent's account. The match controller fills it when the
// match ends; the result screen needs nothing else of the match.
#include <string>

#include "engine/ui/Picture.h"
#include "modules/baas/PlayerRecords.h"

struct OnlineMatchResult {
    std::string PlayerName;
    // The picture already shown for the player; when empty, PlayerAvatar is downloaded.
    engine::ui::Picture PlayerPicture;
    std::string PlayerAvatar;

    // False while nobody ever joined: the opponent's card then stays as the scene made it.
    bool HasOpponent = false;
    std::string OpponentName;
    engine::ui::Picture OpponentPicture;
    std::string OpponentAvatar;

    int correctAnswers = 0;
    int wrongAnswers = 0;
    int opponentCorrectAnswers = 0;
    int opponentWrongAnswers = 0;

    // 1 for an ordinary match, 2 for a double challenge. The counters show answers; the
    // gold moved is that number times this factor.
    int PrizeMultiplyFactor = 1;
    // Entered from the map (a random opponent): no head-to-head score is kept.
    bool FromMap = false;
    // The opponent was the simulated one: no replay is asked for or sent.
    bool VsSimulated = false;

    // The opponent's account: BaseId and Id as decimal text, DisplayName and Avatar. Play
    // again challenges its BaseId; the head-to-head score is kept against its Id.
    Tovaro::BaaS::player Opponent;
};
