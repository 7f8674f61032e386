#pragma once
// The game's own pictures, drawn as vector art (SVG text the drawing layer renders): the
// coin and the gem of the currencies, one icon for every main-scene and footer button,
// the helps' icons, the right/wrong marks, the default avatars with the round frame that
// masks every avatar, and the intro's castle. Every screen takes its pictures from here,
// so they share one look (colours from game/ui/Palette.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/Picture.h"
#include "engine/ui/Style.h"

enum class Icon {
    Coin,
    Gem,
    Swords,        // the random challenge
    DoubleSwords,  // the double challenge
    Friends,
    Trophy,
    Gift,
    Cart,
    Gear,
    Home,
    Check,         // a right answer
    Cross,         // a wrong answer
    FiftyFifty,
    ChangeQuestion,
    Clock,
    Lock,
};

class Icons {
public:
    Icons() = delete;

    // Drawn at the given size in pixels: a picture shown at the size it was drawn at is
    // copied as it is each frame, not scaled.
    static engine::ui::Picture Get(Icon icon, int pixels = 128);
    // The SVG text of an icon (64 x 64 units), for tests and the style page.
    static std::string Svg(Icon icon);

    // How many default avatars there are, and the one a player id stands for (the same id
    // always gives the same face; an empty id gives the first).
    static constexpr int AvatarCount = 6;
    static int AvatarFor(std::string_view playerId);
    static engine::ui::Picture Avatar(int variant, int pixels = 128);
    // A square of the ground colour with a round hole and a thin gold ring: laid over any
    // avatar (a downloaded picture too) it shows the picture as a disc.
    static engine::ui::Picture AvatarMask(engine::ui::Color ground, int pixels = 128);

    // The intro's castle on its hill under the night sky, 480 x 360.
    static engine::ui::Picture Castle();
};
