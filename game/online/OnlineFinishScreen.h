#pragma once
// Lays out the online match's result screen (the "FinishObject" panel) over its parent
// and wires its OnlineChallengeFinishUI, head-to-head score and play-again flow. The
// panel starts hidden; the match controller shows it with OnlineChallengeFinishUI::Show.
#include "engine/GameObject.h"
#include "game/online/OnlineChallengeFinishUI.h"

class OnlineFinishScreen {
public:
    OnlineFinishScreen() = delete;

    static OnlineChallengeFinishUI& Build(engine::GameObject& parent);
    // The coin effects of the counters (registered by Build, again harmlessly).
    static void RegisterClips();
};
