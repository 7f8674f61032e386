#pragma once
// What one run of the game holds between scenes: which match is being entered and
// against whom, the synchroniser every status load and save goes through, and the
// incoming-challenge state. The program provides it to the engine when it starts; a
// test's fresh engine makes a fresh one, so nothing leaks from one run into the next.
#include <optional>

#include "engine/Handle.h"
#include "game/map/CastleInfo.h"
#include "modules/baas/PlayerRecords.h"
#include "modules/storage/WWWSynchronizer.h"

namespace engine {
class Engine;
}

// The kind of online match being entered; one at a time.
enum class OnlineMode { None, VSFriend, VSStranger, VSRandom };

class GameSession : public engine::Trackable {
public:
    // The running engine's session (made on first use), or null without an engine.
    static GameSession* Current();
    static GameSession& Of(engine::Engine& engine);

    OnlineMode onlineMode = OnlineMode::None;
    // The castle whose challenge is entered, a copy of the map's record: nothing here
    // points into a record that could go before the challenge scene does.
    std::optional<CastleInfo> ChallenegeCastleInfo;
    // The online match's prize factor: 1 for the plain challenge, 2 for the double one.
    int PrizeMultiplyFactor = 1;
    std::optional<Tovaro::BaaS::player> OpponentFriend;
    Tovaro::Storage::WWWSynchronizer WWWSynchronizer;
    // The incoming-challenge state of the challenge requests.
    std::optional<Tovaro::BaaS::player> GotChallengerData;
    int CheckForGameReplayRequestCounter = 0;
    bool CheckForGameReplayAnyWay = true;

    // On the way home: no match is being entered any more.
    void ClearMatch();
};
