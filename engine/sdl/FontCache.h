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

#include "platform/Expected.h"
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
    platform::Expected<void> Check();
    // The fonts of that size and weight, valid for the life of the cache, or why there
    // are none (no font installed, a file that cannot be read or opened).
    platform::Expected<const FontPair*> Get(int size, bool bold);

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

    platform::Expected<const platform::text::FontSet*> Faces(bool bold);
    platform::Expected<FontPtr> Open(const platform::text::FontFace& face, int size, bool bold);

    // Whole font files, read once: glyphs met for the first time are then read from
    // memory, never from the disk in the middle of a frame. Fonts of every size share
    // their file's bytes, which outlive them (declared before entries_).
    std::map<std::string, std::vector<unsigned char>> files_;
    const std::vector<unsigned char>* FileBytes(const platform::text::FontFace& face);

    // Looked up once each, found or not.
    std::optional<platform::Expected<platform::text::FontSet>> regular_;
    std::optional<platform::Expected<platform::text::FontSet>> bold_;
    std::map<std::pair<int, bool>, Entry> entries_;
};

}  // namespace engine::sdl
