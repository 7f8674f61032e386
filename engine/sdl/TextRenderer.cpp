/*
 * Text is drawn through two caches: one holds each trimmed line cut into font runs with its width,
 * the other holds each run rendered in white. Draw places the block, asks Layout for each line's
 * runs and Rendered for each run's picture, then tints it into the raster's frame or onto the
 * renderer. Measure uses the same layout and line height, so measured and drawn positions agree.
 * Both caches stamp entries with the frame counter, which EndFrame advances before it drops stale
 * entries, so it belongs after a frame's drawing.
 */
#include "engine/sdl/TextRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Utf8.h"

namespace engine::sdl {
namespace {

// Counted in EndFrame calls, not in time: at 60 frames a second an unused entry lasts about five
// seconds.
constexpr std::uint64_t kKeepFrames = 300;
constexpr std::size_t kMaxCached = 2048;

// Everything from U+00C0 up counts as Latin here, so callers must test for Arabic first. 'é'
// (U+00E9) is a letter by this rule, while '7', a space and ASCII punctuation are not and stay
// neutral.
bool IsLetterOfLatinFace(char32_t cp) {
    return (cp >= U'A' && cp <= U'Z') || (cp >= U'a' && cp <= U'z') || cp >= 0x00C0;
}

std::string_view TrimSpaces(std::string_view line) {
    // Lines broken after a space carry it at one end; it must not shift centred or
    // aligned text.
    while (!line.empty() && line.front() == ' ') {
        line.remove_prefix(1);
    }
    while (!line.empty() && line.back() == ' ') {
        line.remove_suffix(1);
    }
    return line;
}

// The Arabic face reports a line height of over two ems to make room for stacked marks;
// text laid out with that looks double-spaced, so lines use 1.6 em, with the baseline
// placed so that the letters' body sits in the middle of the line.
constexpr double kLineEms = 1.6;
constexpr double kBodyEms = 0.35;

// Size 20 with a lineSpacing of 1 gives 20 * 1.6 = 32 pixels. The floor of 1 keeps tiny sizes from
// collapsing lines onto each other.
int LineHeight(const TextStyle& style) {
    return std::max(1, static_cast<int>(std::lround(style.size * kLineEms * style.lineSpacing)));
}

// Measured down from the top of the line. For size 20 and a 32 pixel line it is 16 + 7 = 23.
int Baseline(const TextStyle& style) {
    return static_cast<int>(std::lround(LineHeight(style) / 2.0 + style.size * kBodyEms));
}

}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer, FontCache& fonts, Raster* raster)
    : renderer_(renderer), fonts_(fonts), raster_(raster) {}

TextRenderer::~TextRenderer() = default;

// Works in three passes: code points with a script get a face, neutral ones then take the face of
// a neighbour, and finally equal neighbours are joined into runs. The order matters, because a
// neutral at the start of the line looks ahead to faces assigned in the first pass.
std::vector<TextRenderer::Run> TextRenderer::SplitRuns(const FontPair& fonts, std::string_view line) {
    const std::u32string cps = platform::text::DecodeUtf8(line);
    std::vector<TTF_Font*> assigned(cps.size(), nullptr);
    auto provides = [](TTF_Font* font, char32_t cp) { return TTF_GlyphIsProvided32(font, cp) != 0; };
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t cp = cps[i];
        TTF_Font* preferred = nullptr;
        if (platform::text::ArabicShaper::IsArabicCodePoint(cp)) {
            preferred = fonts.arabic;
        } else if (IsLetterOfLatinFace(cp)) {
            preferred = fonts.latin;
        } else {
            continue;  // neutral: decided by its neighbours below
        }
        TTF_Font* other = preferred == fonts.arabic ? fonts.latin : fonts.arabic;
        // The other face is used only when it has the glyph and the preferred one lacks it. A
        // glyph that neither has stays with the preferred face, so it does not split the run.
        assigned[i] = provides(preferred, cp) || !provides(other, cp) ? preferred : other;
    }
    // Neutrals join the run before them (or after them at the start of a line) when
    // that face has the glyph.
    TTF_Font* previous = nullptr;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (assigned[i] != nullptr) {
            previous = assigned[i];
            continue;
        }
        TTF_Font* pick = previous;
        if (pick == nullptr) {
            auto next = std::find_if(assigned.begin() + static_cast<std::ptrdiff_t>(i), assigned.end(),
                                     [](TTF_Font* f) { return f != nullptr; });
            // A line with no scripted character at all, such as "42", starts with the Arabic face.
            pick = next != assigned.end() ? *next : fonts.arabic;
        }
        if (!provides(pick, cps[i])) {
            // The neighbour's face lacks this glyph, so the other one is tried. If both lack it,
            // the character goes back to the run before it rather than opening a new one.
            pick = pick == fonts.arabic ? fonts.latin : fonts.arabic;
            if (!provides(pick, cps[i])) {
                pick = previous != nullptr ? previous : fonts.arabic;
            }
        }
        assigned[i] = pick;
        previous = pick;
    }

    std::vector<Run> runs;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (runs.empty() || runs.back().font != assigned[i]) {
            runs.push_back(Run{assigned[i], {}});
        }
        platform::text::AppendUtf8(runs.back().text, cps[i]);
    }
    return runs;
}

const FontPair* TextRenderer::Fonts(const TextStyle& style) {
    auto fonts = fonts_.Get(style.size, style.bold);
    if (fonts) {
        return *fonts;
    }
    // The flag limits this to one log entry per renderer, as text may be drawn many times a frame.
    if (!reportedFontError_) {
        platform::Log::Error("Text cannot be drawn: {}", fonts.error().message);
        reportedFontError_ = true;
    }
    return nullptr;
}

// The returned pointer refers to a map node, which later insertions do not move; it holds until
// EndFrame erases the entry. Failures are not cached, so a null result is tried again at the next
// draw.
TextRenderer::Cached* TextRenderer::Rendered(TTF_Font* font, const std::string& text) {
    if (auto it = cache_.find(std::make_pair(font, std::string_view(text))); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    // Rendered in white once; colour and opacity are applied per draw.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) {
        platform::Log::Warning("Text could not be rendered: {}", TTF_GetError());
        return nullptr;
    }
    Cached cached;
    cached.w = surface->w;
    cached.h = surface->h;
    if (raster_ != nullptr) {
        cached.coverage = CoverageOf(surface);
        SDL_FreeSurface(surface);
        // A coverage width that differs from the surface's is taken to mean that the pixels could
        // not be read.
        if (cached.coverage.w != cached.w) {
            platform::Log::Warning("Text could not be rendered: unexpected pixel format");
            return nullptr;
        }
    } else {
        cached.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface));
        SDL_FreeSurface(surface);
        if (!cached.texture) {
            platform::Log::Warning("Text texture could not be made: {}", SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(cached.texture.get(), SDL_BLENDMODE_BLEND);
    }
    cached.lastUsed = frame_;
    auto [it, inserted] = cache_.emplace(std::make_pair(font, text), std::move(cached));
    return &it->second;
}

// Trimming comes before the lookup, so "Play" and "Play " share one entry. The key holds the
// address of the font pair, not its contents, so a hit needs the same pair object. The reference
// stays valid until EndFrame sweeps.
const TextRenderer::LaidOutLine& TextRenderer::Layout(const FontPair& fonts, std::string_view line) {
    line = TrimSpaces(line);
    if (auto it = lines_.find(std::make_pair(&fonts, line)); it != lines_.end()) {
        it->second.lastUsed = frame_;
        return it->second;
    }
    LaidOutLine laidOut;
    laidOut.runs = SplitRuns(fonts, line);
    for (const Run& run : laidOut.runs) {
        int w = 0;
        int h = 0;
        // A run that cannot be measured adds no width but stays in the line.
        if (TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) == 0) {
            laidOut.width += w;
        }
    }
    laidOut.lastUsed = frame_;
    return lines_.emplace(std::make_pair(&fonts, std::string(line)), std::move(laidOut)).first->second;
}

// The width is that of the widest line and the height is lines times line height: three lines of
// size 20 at spacing 1 give 96. No lines or no fonts give an empty size.
Size TextRenderer::Measure(const TextStyle& style, std::span<const std::string> lines) {
    const FontPair* fonts = Fonts(style);
    if (fonts == nullptr || lines.empty()) {
        return {};
    }
    Size size;
    for (const std::string& line : lines) {
        size.w = std::max(size.w, Layout(*fonts, line).width);
    }
    size.h = LineHeight(style) * static_cast<int>(lines.size());
    return size;
}

void TextRenderer::Draw(const TextStyle& style, Rect rect, std::span<const std::string> lines,
                        TextAlign align) {
    const FontPair* fonts = Fonts(style);
    if (fonts == nullptr || lines.empty()) {
        return;
    }
    HAlign horizontal = align.horizontal;
    if (horizontal == HAlign::Auto) {
        // One line with Arabic turns the whole block to the right, so the lines of a mixed
        // paragraph share one edge.
        const bool arabic = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return platform::text::ArabicShaper::ContainsArabic(line);
        });
        horizontal = arabic ? HAlign::Right : HAlign::Left;
    }
    const int lineHeight = LineHeight(style);
    const int baseline = Baseline(style);
    const int total = lineHeight * static_cast<int>(lines.size());
    int y = rect.y;
    if (align.vertical == VAlign::Middle) {
        // With a height of 100 and a total of 96 the block starts 2 pixels down. Text taller than
        // the rectangle gives a negative offset and spills out at both ends.
        y += (rect.h - total) / 2;
    } else if (align.vertical == VAlign::Bottom) {
        y += rect.h - total;
    }
    for (const std::string& line : lines) {
        const LaidOutLine& laidOut = Layout(*fonts, line);
        int x = rect.x;
        if (horizontal == HAlign::Center) {
            x += (rect.w - laidOut.width) / 2;
        } else if (horizontal == HAlign::Right) {
            x += rect.w - laidOut.width;
        }
        for (const Run& run : laidOut.runs) {
            Cached* cached = Rendered(run.font, run.text);
            if (cached == nullptr) {
                continue;
            }
            // Subtracting each face's own ascent puts both on one baseline. With the baseline at
            // 23, ascents of 18 and 25 give tops of y + 5 and y - 2.
            const int top = y + baseline - TTF_FontAscent(run.font);
            if (raster_ != nullptr) {
                raster_->Mask(cached->coverage, x, top, style.color);
            } else {
                // The cached texture is shared by all colours of the same text, so both values
                // must be set again before each copy.
                SDL_SetTextureColorMod(cached->texture.get(), style.color.r, style.color.g, style.color.b);
                SDL_SetTextureAlphaMod(cached->texture.get(), style.color.a);
                const SDL_Rect dst{x, top, cached->w, cached->h};
                SDL_RenderCopy(renderer_, cached->texture.get(), nullptr, &dst);
            }
            x += cached->w;
        }
        y += lineHeight;
    }
}

void TextRenderer::EndFrame() {
    // Advancing first gives entries used in the frame just ended an age of 1. When a cache is over
    // its limit, the age > 1 test therefore drops all but those. More than 2048 entries used in
    // one frame all stay.
    ++frame_;
    const auto sweep = [this](auto& cache) {
        const bool full = cache.size() > kMaxCached;
        for (auto it = cache.begin(); it != cache.end();) {
            const std::uint64_t age = frame_ - it->second.lastUsed;
            if (age > kKeepFrames || (full && age > 1)) {
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweep(cache_);
    sweep(lines_);
}

}  // namespace engine::sdl
