#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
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
    if (!shape) return prefs_.easternDigits ? EasternDigitsOfNumber(line) : std::string(line);
    if (!prefs_.easternDigits || options_.easternDigits) return platform::text::ArabicShaper::Shape(line, options_);
    platform::text::ShapeOptions options = options_;
    options.easternDigits = true;
    return platform::text::ArabicShaper::Shape(line, options);
}

std::string Text::EasternDigitsOfNumber(std::string_view text) {
    // Only a text of digits and signs (a counter, a time): a Latin word keeps its digits.
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            out += static_cast<char>(0xD9);
            out += static_cast<char>(0xA0 + (c - '0'));
        } else {
            out += c;
        }
    }
    return out;
}

void Text::Reshape(Painter* painter, float width, int size) const {
    lines_.clear();
    const bool wrapping = wrap_ && painter != nullptr && width > 0;
    // Whether to shape depends on the whole text: decided once, not for every line tried.
    const bool shape = ShouldShape();
    for (std::string_view paragraph : Split(logical_, '\n')) {
        if (wrapping) Wrap(paragraph, shape, *painter, width, size);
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
void Text::Wrap(std::string_view paragraph, bool shape, Painter& painter, float width, int size) const {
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
            if (painter.MeasureLine(shaped, size, look_.bold) > width) {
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
    if (dirty_) Reshape(nullptr, -1, look_.size);
    return lines_;
}

float Text::WidestParagraph(Painter& painter, int size) const {
    const bool shape = ShouldShape();
    float widest = 0;
    for (std::string_view paragraph : Split(logical_, '\n'))
        widest = std::max(widest, painter.MeasureLine(ShapeLine(paragraph, shape), size, look_.bold));
    return widest;
}

int Text::PreferredSize(const Painter& painter) const {
    if (painter.text.scale <= 1) return look_.size;
    return static_cast<int>(std::lround(static_cast<float>(look_.size) * painter.text.scale));
}

bool Text::Fits(Painter& painter, float width, float height, int size) const {
    if (static_cast<float>(lines_.size()) * painter.LineHeight(size, look_.lineSpacing) > height) return false;
    for (const auto& line : lines_)
        if (painter.MeasureLine(line, size, look_.bold) > width) return false;
    return true;
}

void Text::Layout(Painter& painter, float width, float height) const {
    const bool larger = painter.text.scale > 1;
    if (!dirty_ && painter.text == prefs_ && (!wrap_ || wrappedWidth_ == width) && (!larger || laidHeight_ == height))
        return;
    prefs_ = painter.text;
    laidHeight_ = height;
    // The larger size while the text still fits, stepping down to its own size.
    int size = PreferredSize(painter);
    while (true) {
        Reshape(&painter, width, size);
        if (size <= look_.size || Fits(painter, width, height, size)) break;
        size = std::max(look_.size, size - 2);
    }
    drawnSize_ = size;
    wrappedWidth_ = wrap_ ? width : -1;
}

std::size_t Text::LineCountAt(Painter& painter, float width) const {
    if (dirty_ || painter.text != prefs_ || (wrap_ && wrappedWidth_ != width)) {
        prefs_ = painter.text;
        drawnSize_ = PreferredSize(painter);
        Reshape(&painter, width, drawnSize_);
        laidHeight_ = -1;
    }
    return logical_.empty() ? 0 : lines_.size();
}

float Text::MeasureHeight(Painter& painter, float width) const {
    return static_cast<float>(LineCountAt(painter, width)) * painter.LineHeight(PreferredSize(painter), look_.lineSpacing);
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
    // Under a zooming parent the lines stay those of the unscaled width and the letters
    // grow and shrink with the rectangle, so the text never spills out of it. Drawn a
    // little smaller or larger than built is not worth a font size of its own.
    const float zoom = painter.layoutScale;
    const float scale = zoom > 0 && std::abs(zoom - 1) > 0.02f ? zoom : 1;
    Layout(painter, rect.w / scale, rect.h / scale);
    if (logical_.empty()) return;
    TextLook look = look_;
    look.size = DrawnSize();
    if (scale != 1) look.size = std::max(1, static_cast<int>(std::lround(static_cast<float>(look.size) * scale)));
    look.color = WithAlpha(EffectiveColor(), alpha);
    if (look.color.a == 0) return;
    look.horizontal = EffectiveAlignment();
    painter.DrawText(lines_, rect, look);
}

std::optional<platform::Json> Text::Field(std::string_view name) const {
    if (name == "text") return platform::Json(logical_);
    if (name == "shaped") return platform::Json(Shaped());
    if (name == "fontSize") return platform::Json(look_.size);
    if (name == "drawnSize") return platform::Json(DrawnSize());
    if (name == "lines") return platform::Json(lines_.size());
    return std::nullopt;
}

}  // namespace engine::ui
