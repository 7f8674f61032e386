#include "engine/sdl/FontCache.h"

#include <algorithm>

#include "platform/Log.h"

namespace engine::sdl {

FontCache::~FontCache() = default;

const platform::text::FontSet* FontCache::Faces(bool bold) {
    auto& lookup = bold ? bold_ : regular_;
    if (!lookup) {
        lookup = platform::text::FontLocator::Find(bold ? platform::text::FontWeight::Bold
                                                        : platform::text::FontWeight::Regular);
        if (lookup->fonts) {
            platform::Log::Info("Fonts (" + std::string(bold ? "bold" : "regular") + "): " +
                                lookup->fonts->arabic.file.string() + ", " +
                                lookup->fonts->latin.file.string());
        }
    }
    if (!lookup->fonts) {
        lastError_ = lookup->error;
        return nullptr;
    }
    return &*lookup->fonts;
}

Status FontCache::Check() {
    for (bool bold : {false, true}) {
        if (Faces(bold) == nullptr) {
            return Status{lastError_};
        }
    }
    return {};
}

FontCache::FontPtr FontCache::Open(const platform::text::FontFace& face, int size, bool bold) {
    FontPtr font(TTF_OpenFontIndex(face.file.c_str(), size, face.index));
    if (!font) {
        lastError_ = "Could not open font " + face.file.string() + ": " + TTF_GetError();
        return font;
    }
    // Text arrives already shaped and in visual order: the font must only map code
    // points to glyphs, left to right, and never reorder or reshape again.
    TTF_SetFontDirection(font.get(), TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font.get(), "Zyyy");
    TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
    if (bold && !face.bold) {
        TTF_SetFontStyle(font.get(), TTF_STYLE_BOLD);
    }
    return font;
}

const FontPair* FontCache::Get(int size, bool bold) {
    size = std::clamp(size, 1, 512);
    const auto key = std::make_pair(size, bold);
    if (auto it = entries_.find(key); it != entries_.end()) {
        return &it->second.pair;
    }
    const platform::text::FontSet* faces = Faces(bold);
    if (faces == nullptr) {
        return nullptr;
    }
    Entry entry;
    entry.arabic = Open(faces->arabic, size, bold);
    if (!entry.arabic) {
        return nullptr;
    }
    const bool shared = faces->latin.file == faces->arabic.file && faces->latin.index == faces->arabic.index;
    if (!shared) {
        entry.latin = Open(faces->latin, size, bold);
        if (!entry.latin) {
            return nullptr;
        }
    }
    TTF_Font* arabic = entry.arabic.get();
    TTF_Font* latin = shared ? arabic : entry.latin.get();
    entry.pair.arabic = arabic;
    entry.pair.latin = latin;
    auto [it, inserted] = entries_.emplace(key, std::move(entry));
    return &it->second.pair;
}

}  // namespace engine::sdl
