#pragma once
// A short line that shows for a moment and goes by itself: the reason a greyed-out
// button gives when tapped where a dialog would be in the way (the quiz's helps while
// the clock runs).
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Inspectable.h"
#include "engine/ui/Text.h"

class HintUI : public engine::Component, public engine::Inspectable {
public:
    static constexpr float ShowSeconds = 2.5f;

    engine::Handle<engine::ui::Text> Line;

    // Shows text for ShowSeconds; a new text replaces the one shown and starts over.
    void Say(const std::string& text);
    bool IsShown() const { return left_ > 0; }

    // A hint filling a new child of parent (place it after), hidden until it speaks.
    static HintUI& Build(engine::GameObject& parent, std::string name);

    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Update(float dt) override;

private:
    void SetShown(bool on);
    float left_ = 0;
};
