#pragma once
// What each colour means on every screen (docs/style.md shows them). The values are the
// engine's style; this names their roles so that a button's colour tells the same thing
// everywhere: the main action green, leaving or destroying red, cancelling neutral.
#include <string>

#include "engine/ui/Style.h"

namespace palette {

using engine::ui::Color;
namespace s = engine::ui::style;

inline constexpr Color Ground = s::kBackground;
inline constexpr Color Panel = s::kPanel;
inline constexpr Color PanelDark = s::kPanelDark;
inline constexpr Color PanelOwn{70, 96, 160, 255};     // the player's own row in a list
inline constexpr Color Veil = s::kOverlay;

inline constexpr Color Action = s::kSuccess;            // the main action: go, buy, accept
inline constexpr Color Leave = s::kDanger;              // leaving a match, destroying something
inline constexpr Color Cancel{92, 104, 140, 255};       // cancelling: nothing happens
inline constexpr Color Secondary = s::kPrimary;         // other choices and navigation
inline constexpr Color Double{140, 82, 210, 255};       // the double challenge, double stakes
inline constexpr Color Money = s::kGold;
inline constexpr Color Gem = s::kDiamond;
inline constexpr Color Facebook{59, 89, 152, 255};      // the social network's own buttons

inline constexpr Color Right = s::kSuccess;
inline constexpr Color Wrong = s::kDanger;
inline constexpr Color Warning{236, 84, 64, 255};       // the last seconds of a countdown

inline constexpr Color Text = s::kText;
inline constexpr Color TextMuted = s::kTextMuted;
inline constexpr Color TextOnLight = s::kOptionText;
inline constexpr Color TextOnMoney{60, 40, 0, 255};    // words on a gold badge
inline constexpr Color Pill{12, 18, 40, 255};           // the dark pill behind a counter

// The one corner radius of panels, buttons and pills.
inline constexpr float Corner = s::kButtonRadius;
// The smallest side of anything a player taps, in layout units.
inline constexpr float MinTarget = 44;

// "#rrggbb" for the vector art.
inline std::string Hex(Color c) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "#";
    for (int v : {c.r, c.g, c.b}) {
        out += digits[(v >> 4) & 15];
        out += digits[v & 15];
    }
    return out;
}

}  // namespace palette
