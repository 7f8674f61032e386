#pragma once
// The friends scene's choice between a normal and a double challenge. Show() opens it
// with both buttons cleared of handlers; the caller then adds its own.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"

class FriendsChallangeTypeUI : public engine::Component {
public:
    engine::Handle<engine::ui::Button> NormalChallange;
    engine::Handle<engine::ui::Button> DoubleChallange;

    void Show();
    void Hide();

    // The panel over the whole of parent, named "FriendsChallangeType", hidden.
    static FriendsChallangeTypeUI& Build(engine::GameObject& parent);
};
