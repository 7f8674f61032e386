#pragma once
// The online match's pictures, vector art of our own in assets/online/: the winner's
// crown, the result ribbons, the two speech clouds and the nine emojis.
#include <string_view>

#include "engine/ui/Picture.h"

class OnlineArt {
public:
    OnlineArt() = delete;

    static constexpr std::string_view Crown = "crown";
    static constexpr std::string_view RibbonWon = "ribbon_won";
    static constexpr std::string_view RibbonLost = "ribbon_lost";
    // The clouds hang below a card; each one's tail points up at it from the named side.
    static constexpr std::string_view CloudRight = "cloud_right";
    static constexpr std::string_view CloudLeft = "cloud_left";

    // The picture named so (assets/online/<name>.svg).
    static engine::ui::Picture Get(std::string_view name);
    // The emoji of that name (assets/online/emojis/<name>.svg).
    static engine::ui::Picture Emoji(std::string_view name);
};
