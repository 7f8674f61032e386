/*
 * Caches fonts in three layers: the faces located per weight, the bytes of the font files, and the
 * opened pairs per size and weight. Get answers from the last layer and on a miss works down
 * through Faces, Open and FileBytes. A failed search is kept and returned again, while a failed
 * read or open is not stored, so the next Get tries again. Pointers handed out stay valid because
 * map nodes don't move and no entry is erased.
 */
#include "engine/sdl/FontCache.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/Log.h"

namespace engine::sdl {

FontCache::~FontCache() = default;

// The optional says whether the search has run, the Expected inside it whether fonts were found;
// the result points into the member itself.
platform::Expected<const platform::text::FontSet*> FontCache::Faces(bool bold) {
    auto& lookup = bold ? bold_ : regular_;
    if (!lookup) {
        lookup = platform::text::FontLocator::Find(bold ? platform::text::FontWeight::Bold
                                                        : platform::text::FontWeight::Regular);
        if (*lookup) {
            platform::Log::Info("Fonts ({}): {}, {}",
                bold ? "bold" : "regular", (*lookup)->arabic.file.string(), (*lookup)->latin.file.string());
        }
    }
    if (!*lookup) {
        return lookup->error();
    }
    return &**lookup;
}

platform::Expected<void> FontCache::Check() {
    for (bool bold : {false, true}) {
        if (auto faces = Faces(bold); !faces) {
            return faces.error();
        }
    }
    return {};
}

const std::vector<unsigned char>* FontCache::FileBytes(const platform::text::FontFace& face) {
    const std::string key = face.file.string();
    if (auto it = files_.find(key); it != files_.end()) {
        return &it->second;
    }
    std::ifstream in(face.file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        return nullptr;
    }
    // SDL_RWFromConstMem takes the size as an int, so a larger file can't be passed on.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return nullptr;
    }
    return &files_.emplace(key, std::move(bytes)).first->second;
}

platform::Expected<FontCache::FontPtr> FontCache::Open(const platform::text::FontFace& face, int size, bool bold) {
    const std::vector<unsigned char>* bytes = FileBytes(face);
    if (bytes == nullptr) {
        return platform::Error{"Could not read font " + face.file.string()};
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    // The 1 hands rw over to SDL_ttf, which closes it even when opening fails; the bytes stay in
    // files_.
    FontPtr font(rw != nullptr ? TTF_OpenFontIndexRW(rw, 1, size, face.index) : nullptr);
    if (!font) {
        return platform::Error{"Could not open font " + face.file.string() + ": " + TTF_GetError()};
    }
    // Text arrives already shaped and in visual order: the font must only map code
    // points to glyphs, left to right, and never reorder or reshape again.
    TTF_SetFontDirection(font.get(), TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font.get(), "Zyyy");
    TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
    // Bold is synthesised just when the face isn't bold itself, or its strokes would be thickened
    // twice.
    if (bold && !face.bold) {
        TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
    }
    return font;
}

platform::Expected<const FontPair*> FontCache::Get(int size, bool bold) {
    // Clamped before the key is made, so sizes 0 and -5 share the entry for size 1.
    size = std::clamp(size, 1, 512);
    const auto key = std::make_pair(size, bold);
    if (auto it = entries_.find(key); it != entries_.end()) {
        return &it->second.pair;
    }
    auto found = Faces(bold);
    if (!found) {
        return found.error();
    }
    const platform::text::FontSet* faces = *found;
    Entry entry;
    auto arabicFont = Open(faces->arabic, size, bold);
    if (!arabicFont) {
        return arabicFont.error();
    }
    entry.arabic = std::move(*arabicFont);
    const bool shared = faces->latin.file == faces->arabic.file && faces->latin.index == faces->arabic.index;
    if (!shared) {
        auto latinFont = Open(faces->latin, size, bold);
        if (!latinFont) {
            return latinFont.error();
        }
        entry.latin = std::move(*latinFont);
    }
    TTF_Font* arabic = entry.arabic.get();
    TTF_Font* latin = shared ? arabic : entry.latin.get();
    entry.pair.arabic = arabic;
    entry.pair.latin = latin;
    // Moving the entry moves the unique_ptrs, not the fonts they own, so the pointers set in pair
    // still hold.
    auto [it, inserted] = entries_.emplace(key, std::move(entry));
    return &it->second.pair;
}

}  // namespace engine::sdl
