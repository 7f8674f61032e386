#pragma once
// The action of the video entry: a rewarded video, paid by the ads service's reward.
#include "engine/Component.h"
#include "engine/ui/Button.h"

class MarketActionPackVideo : public engine::Component {
public:
    static constexpr const char* RewardCause = "free_golds";
    // Adds the video to the button's click.
    void OnClick(engine::ui::Button& button);
};
