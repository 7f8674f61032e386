#pragma once
// The decoys of the search screen: while matchmaking searches, the opponent's intro card
// flips through them every 0.3 seconds, so the search looks like one among real players.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/SceneInstance.h"
#include "engine/Task.h"
#include "engine/ui/Picture.h"

class OnlineChallengeCard;

// One decoy, placed in the scene; it registers with the rotation when it starts.
class OnlineDummyPlayer : public engine::Component {
public:
    engine::ui::Picture Avatar;
    std::string Name;

protected:
    void Start() override;
};

class OnlineDummyPlayers : public engine::Component {
public:
    static constexpr engine::SceneInstance<OnlineDummyPlayers> Instance{};
    static constexpr float SwitchInterval = 0.3f;
    static constexpr int DrawsPerTurn = 10;

    std::vector<engine::Handle<OnlineDummyPlayer>> DummyPlayers;
    engine::Handle<OnlineDummyPlayer> LastPlayer;
    bool IsSwitching = false;
    engine::Handle<OnlineChallengeCard> IntroOpponenetCard;

    void AddDummyPlayer(OnlineDummyPlayer& player);
    void Play();
    void Pause();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Task<> SwitchBetweenDummyPlayers();
    void ShowNext();
    engine::TaskHandle turn_;
};
