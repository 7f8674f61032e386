#pragma once
// The map scene's controller: reads the player's position when the map opens, hides the
// header while the map fills the screen, and explains the mode being played. The
// progression operations any scene can call are here too; they act on the run's
// MapProgress.
#include "engine/Component.h"
#include "engine/Handle.h"

class MapUIScript;

class MapSceneManager : public engine::Component {
public:
    engine::Handle<MapUIScript> MapUI;

    static void MoveToNextNode();
    static void CastleIsBeated();
    static void MoveToNextCastle();
    static void StateThatWeAreDone();

    void ShowMapDescription();

protected:
    void Awake() override;
    void OnDestroy() override;
};
