#pragma once
// Holds the question text of the quiz screen.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Text.h"

class QuestionBodyScript : public engine::Component {
public:
    engine::Handle<engine::ui::Text> Text;

protected:
    void Awake() override {
        if (!Text) Text = engine::Handle<engine::ui::Text>(GetComponentInChildren<engine::ui::Text>(true));
    }
};
