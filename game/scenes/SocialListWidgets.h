#pragma once
// Widget recipes shared by the friends and leaderboard screens: a framed player picture,
// a scrolling viewport with its content, and a screen title with a small help or close
// button beside it.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

class SocialListWidgets {
public:
    SocialListWidgets() = delete;

    // A framed picture of size × size at the right edge of parent, inset by right; it
    // shows the game's default face until a picture is loaded into it.
    static engine::ui::Image& Avatar(engine::GameObject& parent, float size, float right);
    // The picture inside an avatar's frame (the default face until one is loaded).
    static engine::ui::Image& AvatarImage(engine::GameObject& frame);
    // A clipped viewport filling parent below top (and above bottom), with its content.
    static engine::ui::ScrollView& ScrollArea(engine::GameObject& parent, const std::string& name, float top,
                                              float bottom);
    // The screen's title across the top of parent.
    static engine::ui::Text& Title(engine::GameObject& parent, const std::string& text);
    // A small round button at the top left of parent running action.
    static engine::GameObject& CornerButton(engine::GameObject& parent, const std::string& name,
                                            const std::string& caption, std::function<void()> action);
};
