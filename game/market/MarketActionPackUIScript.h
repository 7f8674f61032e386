#pragma once
// A market entry that pays gold for an action (watching a video, inviting friends)
// instead of a price. What the action is comes from a second component on the entry:
// MarketActionPackVideo or MarketActionPackFacebook.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class MarketActionPackUIScript : public engine::Component {
public:
    engine::Handle<engine::ui::Text> AmountObject;
    engine::Handle<engine::GameObject> IconObject;
    engine::Handle<engine::GameObject> ActionIconObject;
    engine::Handle<engine::ui::Text> CaptionObject;
    engine::Handle<engine::ui::Button> Button;
};
