#pragma once
// The castle challenge's finish panel: right answers and time, then either the castle's
// gold won or the gold a loss costs (charged here, each time the panel opens on a loss).
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class CastleChallengeManager;

class CastleChallengeFinishUI : public engine::Component {
public:
    engine::Handle<CastleChallengeManager> Manager;
    engine::Handle<engine::ui::Text> CorrectAnswers;
    engine::Handle<engine::ui::Text> Time;
    engine::Handle<engine::ui::Text> WonGoldText;
    engine::Handle<engine::ui::Text> LostGoldText;
    engine::Handle<engine::GameObject> WonGoldsRow;
    engine::Handle<engine::GameObject> LostGoldsRow;
    engine::Handle<engine::GameObject> YouWon;
    engine::Handle<engine::GameObject> YouLost;
    engine::Handle<engine::GameObject> Retry;
    // The castle's picture: beaten after a win, still waiting after a loss.
    engine::Handle<engine::ui::Image> CastlePicture;
    int CastleOrder = 1;

protected:
    void OnEnable() override;
};
