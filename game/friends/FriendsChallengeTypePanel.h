#pragma once
// The small panel on which the player picks a normal or a double challenge before it is
// sent. Showing it clears both buttons' handlers; the caller then adds its own.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"

class FriendsChallengeTypePanel : public engine::Component {
public:
    engine::Handle<engine::ui::Button> NormalChallange;
    engine::Handle<engine::ui::Button> DoubleChallange;

    void Show();
    void Hide();
};
