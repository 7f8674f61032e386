#pragma once
// What widgets draw through. The SDL layer implements it over its renderer; the widget
// code itself knows no window. Rectangles are screen rectangles (y downwards).
#include <span>
#include <string>
#include <string_view>

#include "engine/ui/Geometry.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Style.h"

namespace engine::ui {

enum class HAlign { Left, Center, Right, Auto };  // Auto: right for Arabic, left otherwise
enum class VAlign { Top, Middle, Bottom };

struct TextLook {
    int size = style::kFontBody;
    bool bold = false;
    Color color = style::kText;
    float lineSpacing = 1.0f;
    HAlign horizontal = HAlign::Auto;
    VAlign vertical = VAlign::Middle;
};

// The player's text choices, applied by every text as it is drawn: digits written the
// Eastern Arabic way, and a larger size where the layout has room for it.
struct TextPreferences {
    bool easternDigits = false;
    float scale = 1;  // 1, or larger: a text grows up to this much while it still fits its rectangle
    friend bool operator==(const TextPreferences&, const TextPreferences&) = default;
};

class Painter {
public:
    virtual ~Painter() = default;
    // Set by the widget system for each frame it draws.
    TextPreferences text;
    // The scale the widget being drawn is laid out at (1 unless a parent zooms).
    float layoutScale = 1;
    virtual void FillRect(const RectF& rect, Color color, float radius) = 0;
    // Loads the picture on first use; a picture that fails to load draws nothing.
    virtual void DrawPicture(const Picture& picture, const RectF& rect, Color tint) = 0;
    // The picture's size in pixels once loaded (loading it if need be); 0 x 0 when it fails.
    virtual Vec2 PictureSize(const Picture& picture) = 0;
    // Lines are shaped and in visual order already.
    virtual void DrawText(std::span<const std::string> lines, const RectF& rect, const TextLook& look) = 0;
    virtual float MeasureLine(std::string_view shapedLine, int size, bool bold) = 0;
    // The height of one line of text; a drawing layer that knows its faces says so.
    virtual float LineHeight(int size, float lineSpacing) { return static_cast<float>(size) * 1.6f * lineSpacing; }
    // Clips later drawing to rect (intersected with the current clip) until PopClip.
    virtual void PushClip(const RectF& rect) = 0;
    virtual void PopClip() = 0;
};

}  // namespace engine::ui
