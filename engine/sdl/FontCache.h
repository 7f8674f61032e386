#pragma once
// Opens the Arabic and Latin fonts found by the font locator once per size and weight.
// Lives inside a Renderer, which keeps SDL_ttf running for as long as the fonts are open.
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/sdl/DrawTypes.h"
#include "platform/text/FontLocator.h"

namespace engine::sdl {

struct FontPair {
    TTF_Font* arabic = nullptr;  // also draws digits, spaces and punctuation
    TTF_Font* latin = nullptr;   // same as arabic when one face covers both
};

class FontCache {
public:
    FontCache() = default;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    ~FontCache();

    // Locates the fonts of both weights; the error says which package to install.
    Status Check();
    // Null when no usable font exists; LastError() says why. The pair stays valid for
    // the life of the cache.
    const FontPair* Get(int size, bool bold);
    const std::string& LastError() const { return lastError_; }

private:
    struct FontCloser {
        void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
    };
    using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;
    struct Entry {
        FontPtr arabic;
        FontPtr latin;  // empty when the Arabic face covers Latin too
        FontPair pair;
    };

    const platform::text::FontSet* Faces(bool bold);
    FontPtr Open(const platform::text::FontFace& face, int size, bool bold);

    // Whole font files, read once: glyphs met for the first time are then read from
    // memory, never from the disk in the middle of a frame. Fonts of every size share
    // their file's bytes, which outlive them (declared before entries_).
    std::map<std::string, std::vector<unsigned char>> files_;
    const std::vector<unsigned char>* FileBytes(const platform::text::FontFace& face);

    std::optional<platform::text::FontLookup> regular_;
    std::optional<platform::text::FontLookup> bold_;
    std::map<std::pair<int, bool>, Entry> entries_;
    std::string lastError_;
};

}  // namespace engine::sdl
