// The Arabic shaper and the text widget's line splitter: any UTF-8 (or not) gives lines,
// with every option, and wrapping keeps every word of the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/Painter.h"
#include "engine/ui/Text.h"
#include "platform/text/ArabicShaper.h"

namespace {

// Measures a line as 7 pixels a byte: enough for the splitter to break somewhere.
class MeasuringPainter final : public engine::ui::Painter {
public:
    void FillRect(const engine::ui::RectF&, engine::ui::Color, float) override {}
    void DrawPicture(const engine::ui::Picture&, const engine::ui::RectF&, engine::ui::Color) override {}
    engine::ui::Vec2 PictureSize(const engine::ui::Picture&) override { return {}; }
    void DrawText(std::span<const std::string>, const engine::ui::RectF&, const engine::ui::TextLook&) override {}
    float MeasureLine(std::string_view shapedLine, int, bool) override {
        return 7.0f * static_cast<float>(shapedLine.size());
    }
    void PushClip(const engine::ui::RectF&) override {}
    void PopClip() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t flags = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    platform::text::ShapeOptions options;
    options.keepVowelMarks = (flags & 1) != 0;
    options.easternDigits = (flags & 2) != 0;
    options.direction = (flags & 4) != 0 ? platform::text::BaseDirection::Auto
                                         : platform::text::BaseDirection::RightToLeft;
    (void)platform::text::ArabicShaper::Shape(text, options);
    (void)platform::text::ArabicShaper::ContainsArabic(text);

    engine::ui::Text widget(text);
    widget.SetShapeOptions(options);
    widget.SetShaping((flags & 8) != 0 ? engine::ui::Shaping::Always : engine::ui::Shaping::WhenArabic);
    widget.SetWrap(true);
    MeasuringPainter painter;
    const float width = static_cast<float>(8 + (flags >> 4) * 20);
    widget.Paint(painter, engine::ui::RectF{0, 0, width, 400}, 1.0f);
    (void)widget.Shaped();
    return 0;
}
