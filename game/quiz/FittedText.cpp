#include "game/quiz/FittedText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace {

// Letters of each line as written; vowel marks sit on their letter and take no room.
std::vector<std::size_t> LettersPerLine(std::string_view text) {
    std::vector<std::size_t> lines{0};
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
            lines.push_back(0);
            continue;
        }
        const bool mark = (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670;
        if (!mark) ++lines.back();
    }
    return lines;
}

// Wrapping breaks between words, so a wrapped line fills only part of its width.
constexpr float kWrappedFill = 0.85f;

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
    const std::vector<std::size_t> letters = LettersPerLine(text->Logical());
    const float spacing = text->Look().lineSpacing;
    const bool wraps = text->Wraps();
    int size = maxSize_;
    while (size > MinSize) {
        const auto s = static_cast<float>(size);
        // The rows the text takes at this size: a line as written, or as many as it wraps to.
        float rows = 0;
        bool wide = false;
        for (const std::size_t count : letters) {
            const float width = static_cast<float>(count) * s * LetterWidthEm;
            if (width <= area.w) rows += 1;
            else if (wraps && area.w > 0) rows += std::ceil(width / (area.w * kWrappedFill));
            else wide = true;
        }
        if (!wide && rows * s * LineHeightEm * spacing <= area.h) break;
        size -= 2;
    }
    text->SetFontSize(std::max(size, MinSize));
}

void FittedText::FitIfAny(engine::ui::Text& text) {
    if (auto* fit = text.GetComponent<FittedText>()) fit->Fit();
}
