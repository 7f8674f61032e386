#pragma once
// The game's shared look: colours, corner radii and font sizes that stay readable on a
// phone held upright (540 x 960 logical pixels). Scenes take their values from here.
#include <cstdint>

namespace engine::ui {

struct Color {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
    friend bool operator==(Color, Color) = default;
};

// Channel-wise product: a tint applied over a base colour.
constexpr Color Multiply(Color c, Color t) {
    return {static_cast<std::uint8_t>(c.r * t.r / 255), static_cast<std::uint8_t>(c.g * t.g / 255),
            static_cast<std::uint8_t>(c.b * t.b / 255), static_cast<std::uint8_t>(c.a * t.a / 255)};
}
constexpr Color WithAlpha(Color c, float alpha) {
    const float a = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
    return {c.r, c.g, c.b, static_cast<std::uint8_t>(c.a * a + 0.5f)};
}

namespace style {

// Palette: a deep night-blue ground, gold for money and highlights, clear answer colours.
inline constexpr Color kBackground{18, 28, 58, 255};
inline constexpr Color kPanel{32, 46, 88, 255};
inline constexpr Color kPanelDark{24, 34, 68, 240};
inline constexpr Color kOverlay{0, 0, 0, 160};        // behind dialogs, blocks the scene
inline constexpr Color kPrimary{46, 134, 222, 255};   // ordinary buttons
inline constexpr Color kGold{246, 190, 44, 255};
inline constexpr Color kDiamond{90, 210, 240, 255};
inline constexpr Color kSuccess{56, 176, 88, 255};    // right answer, confirm
inline constexpr Color kDanger{214, 64, 64, 255};     // wrong answer, cancel
inline constexpr Color kOption{236, 240, 248, 255};   // an untouched answer option
inline constexpr Color kOptionText{28, 36, 64, 255};
inline constexpr Color kText{255, 255, 255, 255};
inline constexpr Color kTextMuted{180, 190, 214, 255};
inline constexpr Color kBarBack{12, 18, 40, 255};
inline constexpr Color kBarFill{246, 190, 44, 255};
inline constexpr Color kInputBack{250, 250, 252, 255};
inline constexpr Color kInputText{28, 36, 64, 255};
inline constexpr Color kPlaceholder{140, 148, 170, 255};

// Tints a button takes over its own colour.
inline constexpr Color kPressedTint{200, 200, 200, 255};
inline constexpr Color kDisabledTint{160, 160, 160, 150};
inline constexpr Color kFocusedTint{255, 255, 235, 255};

inline constexpr float kButtonRadius = 18;
inline constexpr float kPanelRadius = 24;
inline constexpr float kBarRadius = 10;

// Font sizes in logical pixels; 24 is the smallest body text that reads well on a phone.
inline constexpr int kFontTitle = 40;
inline constexpr int kFontHeading = 32;
inline constexpr int kFontBody = 26;
inline constexpr int kFontButton = 28;
inline constexpr int kFontSmall = 22;

inline constexpr float kButtonHeight = 84;
inline constexpr float kMargin = 24;

}  // namespace style
}  // namespace engine::ui
