#pragma once
// What a dialog button does, told from its caption, and the colour that says so on every
// screen: the main action green, leaving or destroying red, cancelling neutral.
#include <string_view>

#include "engine/ui/Style.h"

enum class ButtonRole { Action, Leave, Cancel };

class ButtonRoles {
public:
    ButtonRoles() = delete;
    static ButtonRole Of(std::string_view caption);
    static engine::ui::Color ColorOf(ButtonRole role);
};
