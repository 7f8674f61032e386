#pragma once
// Measures and draws lines that are already shaped and in visual order. Each line is
// cut into runs by font (Arabic face, Latin face), the runs share one baseline, and
// rendered runs are kept as textures while they are drawn frame after frame.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/sdl/DrawTypes.h"
#include "engine/sdl/FontCache.h"
#include "engine/sdl/Raster.h"
#include "engine/sdl/Texture.h"

namespace engine::sdl {

class TextRenderer {
public:
    // With a raster, runs are kept as coverage and drawn straight into its frame;
    // otherwise they are textures drawn by the renderer.
    TextRenderer(SDL_Renderer* renderer, FontCache& fonts, Raster* raster = nullptr);
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;
    ~TextRenderer();

    Size Measure(const TextStyle& style, std::span<const std::string> lines);
    void Draw(const TextStyle& style, Rect rect, std::span<const std::string> lines, TextAlign align);
    // Drops textures no frame has drawn for a while.
    void EndFrame();

    struct Run {
        TTF_Font* font = nullptr;
        std::string text;
    };
    // Letters go to the face of their script; digits, spaces and punctuation stay with
    // the run around them so "Player 42" is one run and "لديك 25" another.
    static std::vector<Run> SplitRuns(const FontPair& fonts, std::string_view line);

private:
    struct Cached {
        TexturePtr texture;
        Coverage coverage;
        int w = 0;
        int h = 0;
        std::uint64_t lastUsed = 0;
    };
    struct LaidOutLine {
        std::vector<Run> runs;
        int width = 0;
        std::uint64_t lastUsed = 0;
    };

    // Splitting into runs and measuring them asks the fonts for every glyph; menus draw
    // the same lines frame after frame, so the result is kept like the textures are.
    const LaidOutLine& Layout(const FontPair& fonts, std::string_view line);
    Cached* Rendered(TTF_Font* font, const std::string& text);
    const FontPair* Fonts(const TextStyle& style);

    SDL_Renderer* renderer_;
    FontCache& fonts_;
    Raster* raster_;
    // Looks keys up by a view of the text, so finding a cached entry copies nothing.
    struct KeyLess {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            if (a.first != b.first) return a.first < b.first;
            return std::string_view(a.second) < std::string_view(b.second);
        }
    };
    std::map<std::pair<TTF_Font*, std::string>, Cached, KeyLess> cache_;
    std::map<std::pair<const FontPair*, std::string>, LaidOutLine, KeyLess> lines_;
    std::uint64_t frame_ = 0;
    bool reportedFontError_ = false;
};

}  // namespace engine::sdl
