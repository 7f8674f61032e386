#pragma once
// The challenger's card that the challenge dialogs show: the challenger's picture and
// name. One card lives with the persistent objects and is lent to the dialog while a
// challenge is on screen.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "game/quiz/QuizProfile.h"

class ChallengerUIScript : public engine::Component {
public:
    engine::Handle<QuizProfile> Profile;

    // The card under parent, named "Challenger", inactive until a dialog borrows it.
    static ChallengerUIScript& Build(engine::GameObject& parent);
};
