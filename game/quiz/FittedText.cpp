#include "game/quiz/FittedText.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace {

// Letters of the widest line; vowel marks sit on their letter and take no room.
std::size_t WidestLine(std::string_view text) {
    std::size_t widest = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = c;
        std::size_t len = 1;
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        if (len == 2 && i + 1 < text.size())
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
        i += len;
        if (cp == '\n') {
            widest = std::max(widest, count);
            count = 0;
            continue;
        }
        const bool mark = (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670;
        if (!mark) ++count;
    }
    return std::max(widest, count);
}

}  // namespace

void FittedText::Fit() {
    auto* text = GetComponent<engine::ui::Text>();
    auto* rect = GetComponent<engine::ui::RectTransform>();
    if (!text || !rect) return;
    if (maxSize_ == 0) maxSize_ = text->FontSize();
    // In the text's own units: under a scaled parent the screen rectangle is smaller, but
    // so are the letters.
    engine::ui::RectF area;
    engine::ui::LayoutTransform unused;
    rect->Locate(area, unused);
    const std::string& logical = text->Logical();
    const auto lines = static_cast<float>(std::count(logical.begin(), logical.end(), '\n') + 1);
    const auto letters = static_cast<float>(WidestLine(logical));
    const float spacing = text->Look().lineSpacing;
    int size = maxSize_;
    while (size > MinSize) {
        const auto s = static_cast<float>(size);
        if (lines * s * LineHeightEm * spacing <= area.h && letters * s * LetterWidthEm <= area.w) break;
        size -= 2;
    }
    text->SetFontSize(std::max(size, MinSize));
}

void FittedText::FitIfAny(engine::ui::Text& text) {
    if (auto* fit = text.GetComponent<FittedText>()) fit->Fit();
}
