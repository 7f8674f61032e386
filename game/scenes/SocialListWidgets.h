#pragma once
// Widget recipes shared by the friends and leaderboard screens: a player's round picture
// at a card's right end, a scrolling viewport with its content, and a small help or close
// button beside the screen's title.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

class SocialListWidgets {
public:
    SocialListWidgets() = delete;

    // A round avatar ("Avatar") of size × size at the right edge of a card, inset by right;
    // it shows the game's default face until a picture is loaded into it.
    static engine::ui::Image& Avatar(engine::GameObject& parent, float size, float right);
    // A clipped viewport filling parent below top (and above bottom), with its content.
    static engine::ui::ScrollView& ScrollArea(engine::GameObject& parent, const std::string& name, float top,
                                              float bottom);
    // A small round button at the top left of parent running action.
    static engine::GameObject& CornerButton(engine::GameObject& parent, const std::string& name,
                                            const std::string& caption, std::function<void()> action);
};
