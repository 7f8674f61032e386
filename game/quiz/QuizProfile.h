#pragma once
// A player card of the online challenge's intro and finish screens: name and avatar.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class QuizProfile : public engine::Component {
public:
    engine::Handle<engine::ui::Text> Name;
    engine::Handle<engine::ui::Image> Image;
};
