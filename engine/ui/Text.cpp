#include "engine/ui/Text.h"

#include <string_view>

namespace engine::ui {
namespace {

std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(sep, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

Text& Text::SetText(std::string logical) {
    if (logical != logical_) {
        logical_ = std::move(logical);
        dirty_ = true;
    }
    return *this;
}

Text& Text::SetFontSize(int size) {
    if (size > 0 && size != look_.size) {
        look_.size = size;
        dirty_ = true;
    }
    return *this;
}

Text& Text::SetBold(bool on) {
    look_.bold = on;
    dirty_ = true;
    return *this;
}

Text& Text::SetAlignment(HAlign h, VAlign v) {
    look_.horizontal = h;
    look_.vertical = v;
    return *this;
}

Text& Text::SetLineSpacing(float spacing) {
    if (spacing > 0) look_.lineSpacing = spacing;
    return *this;
}

Text& Text::SetWrap(bool on) {
    wrap_ = on;
    dirty_ = true;
    return *this;
}

Text& Text::SetShaping(Shaping shaping) {
    shaping_ = shaping;
    dirty_ = true;
    return *this;
}

Text& Text::SetShapeOptions(const platform::text::ShapeOptions& options) {
    options_ = options;
    dirty_ = true;
    return *this;
}

bool Text::ShouldShape() const {
    switch (shaping_) {
        case Shaping::Always: return true;
        case Shaping::Never: return false;
        case Shaping::WhenArabic: break;
    }
    return platform::text::ArabicShaper::ContainsArabic(logical_);
}

HAlign Text::EffectiveAlignment() const {
    if (look_.horizontal != HAlign::Auto) return look_.horizontal;
    return platform::text::ArabicShaper::ContainsArabic(logical_) ? HAlign::Right : HAlign::Left;
}

std::string Text::ShapeLine(std::string_view line, bool shape) const {
    if (!shape) return std::string(line);
    return platform::text::ArabicShaper::Shape(line, options_);
}

void Text::Reshape(Painter* painter, float width) const {
    lines_.clear();
    const bool wrapping = wrap_ && painter != nullptr && width > 0;
    // Whether to shape depends on the whole text: decided once, not for every line tried.
    const bool shape = ShouldShape();
    for (std::string_view paragraph : Split(logical_, '\n')) {
        if (wrapping) Wrap(paragraph, shape, *painter, width);
        else lines_.push_back(ShapeLine(paragraph, shape));
    }
    dirty_ = false;
    wrappedWidth_ = wrapping ? width : -1;
}

// Greedy: each line takes words while the shaped line still fits; a word wider than the
// whole line gets a line of its own rather than being cut. Empty words (a run of spaces)
// at the start of a line are dropped. A line never gets narrower when a word is added,
// so the last word that fits is found by doubling the words tried and then halving the
// gap, instead of shaping the line again for every word: a paragraph costs about its
// length times the logarithm of the words on a line, not its length times its words.
void Text::Wrap(std::string_view paragraph, bool shape, Painter& painter, float width) const {
    const std::vector<std::string_view> words = Split(paragraph, ' ');
    const std::size_t count = words.size();
    auto join = [&](std::size_t from, std::size_t to) {
        std::size_t bytes = to - from;
        for (std::size_t i = from; i < to; ++i) bytes += words[i].size();
        std::string line;
        line.reserve(bytes);
        for (std::size_t i = from; i < to; ++i) {
            if (i > from) line += ' ';
            line += words[i];
        }
        return line;
    };
    std::size_t first = 0;
    while (true) {
        while (first < count && words[first].empty()) ++first;
        if (first == count) {
            lines_.emplace_back();
            return;
        }
        // Lines of words [first, first + n): `good` words fit, `bad` (if any) do not.
        const std::size_t left = count - first;
        std::size_t good = 1;
        std::string goodShaped = ShapeLine(words[first], shape);
        std::size_t bad = left + 1;
        auto tryWords = [&](std::size_t n) {
            std::string shaped = ShapeLine(join(first, first + n), shape);
            // Not "<= width": a measure that is not a number fits, as it always did.
            if (painter.MeasureLine(shaped, look_.size, look_.bold) > width) {
                bad = n;
                return;
            }
            good = n;
            goodShaped = std::move(shaped);
        };
        while (bad == left + 1 && good < left) tryWords(std::min(good * 2, left));
        while (bad - good > 1 && good < left) tryWords(good + (bad - good) / 2);
        lines_.push_back(std::move(goodShaped));
        first += good;
        if (first == count) return;
    }
}

const std::vector<std::string>& Text::DisplayLines() const {
    if (dirty_) Reshape(nullptr, -1);
    return lines_;
}

std::string Text::Shaped() const {
    std::string out;
    for (const auto& line : DisplayLines()) {
        if (&line != &lines_.front()) out += '\n';
        out += line;
    }
    return out;
}

void Text::Paint(Painter& painter, const RectF& rect, float alpha) {
    if (dirty_ || (wrap_ && wrappedWidth_ != rect.w)) Reshape(&painter, rect.w);
    if (logical_.empty()) return;
    TextLook look = look_;
    look.color = WithAlpha(EffectiveColor(), alpha);
    if (look.color.a == 0) return;
    look.horizontal = EffectiveAlignment();
    painter.DrawText(lines_, rect, look);
}

std::optional<platform::Json> Text::Field(std::string_view name) const {
    if (name == "text") return platform::Json(logical_);
    if (name == "shaped") return platform::Json(Shaped());
    if (name == "fontSize") return platform::Json(look_.size);
    return std::nullopt;
}

}  // namespace engine::ui
