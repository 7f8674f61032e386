#pragma once
// A text widget. It holds the logical text (as written, as the automation driver reads
// it) and shapes it for display itself: Arabic becomes joined presentation forms in
// visual order, line by line, and is right-aligned unless told otherwise. With wrapping
// on, lines are broken at spaces to fit the rectangle before they are shaped.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Inspectable.h"
#include "engine/ui/Graphic.h"
#include "platform/text/ArabicShaper.h"

namespace engine::ui {

enum class Shaping {
    WhenArabic,  // Latin-only text (a player's name) stays exactly as it is
    Always,
    Never,       // the text is drawn as given
};

class Text : public Graphic, public engine::Inspectable {
public:
    explicit Text(std::string logical = {}, int size = style::kFontBody, Color color = style::kText)
        : Graphic(color, false), logical_(std::move(logical)) {
        look_.size = size;
    }

    const std::string& Logical() const { return logical_; }
    Text& SetText(std::string logical);
    // The text as displayed: shaped, wrapped lines joined by '\n'.
    std::string Shaped() const;
    const std::vector<std::string>& DisplayLines() const;

    Text& SetFontSize(int size);
    int FontSize() const { return look_.size; }
    Text& SetBold(bool on);
    Text& SetAlignment(HAlign h, VAlign v = VAlign::Middle);
    Text& SetLineSpacing(float spacing);
    Text& SetWrap(bool on);
    bool Wraps() const { return wrap_; }
    Text& SetShaping(Shaping shaping);
    Text& SetShapeOptions(const platform::text::ShapeOptions& options);
    // The alignment drawn: Auto resolved by the text's script.
    HAlign EffectiveAlignment() const;
    const TextLook& Look() const { return look_; }

    // The height the text takes at a width (wrapped when wrapping is on), measured by the
    // drawing layer, and its number of lines there.
    float MeasureHeight(Painter& painter, float width) const;
    std::size_t LineCountAt(Painter& painter, float width) const;
    // The width of its widest paragraph (a line of the text as written, unwrapped) at a size.
    float WidestParagraph(Painter& painter, int size) const;
    // The font size it was last drawn at (larger than FontSize with the larger-text choice).
    int DrawnSize() const { return drawnSize_ ? drawnSize_ : look_.size; }

    void Paint(Painter& painter, const RectF& rect, float alpha) override;
    std::optional<platform::Json> Field(std::string_view name) const override;

private:
    bool ShouldShape() const;
    // A text of digits and signs with its digits in the Eastern Arabic forms.
    static std::string EasternDigitsOfNumber(std::string_view text);
    std::string ShapeLine(std::string_view logicalLine, bool shape) const;
    void Reshape(Painter* painter, float width, int size) const;
    void Wrap(std::string_view paragraph, bool shape, Painter& painter, float width, int size) const;
    // Lines and size for a rectangle under the painter's text choices; cached.
    void Layout(Painter& painter, float width, float height) const;
    bool Fits(Painter& painter, float width, float height, int size) const;
    int PreferredSize(const Painter& painter) const;

    std::string logical_;
    TextLook look_;
    Shaping shaping_ = Shaping::WhenArabic;
    platform::text::ShapeOptions options_;
    bool wrap_ = false;
    // Display lines are made again only when the text, the look or the width changes.
    mutable std::vector<std::string> lines_;
    mutable bool dirty_ = true;
    mutable float wrappedWidth_ = -1;
    mutable float laidHeight_ = -1;
    mutable int drawnSize_ = 0;
    mutable TextPreferences prefs_;  // the choices the lines were made under
};

}  // namespace engine::ui
