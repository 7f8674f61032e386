#pragma once
// Plain values the drawing layer speaks in: logical-pixel rectangles, colours, text
// styles and alignment, and the outcome of a fallible call.
#include <cstdint>
#include <string>

namespace engine::sdl {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct Size {
    int w = 0;
    int h = 0;
};

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
};

enum class HAlign {
    Left,
    Center,
    Right,
    Auto,  // right when the text holds Arabic, left otherwise
};

enum class VAlign { Top, Middle, Bottom };

struct TextAlign {
    HAlign horizontal = HAlign::Auto;
    VAlign vertical = VAlign::Top;
};

struct TextStyle {
    int size = 28;               // font size in logical pixels (points at 72 dpi)
    Color color{255, 255, 255, 255};
    bool bold = false;
    float lineSpacing = 1.0f;    // multiple of the font's own line height
};

struct Status {
    std::string error;           // empty when the call succeeded
    bool ok() const { return error.empty(); }
};

}  // namespace engine::sdl
