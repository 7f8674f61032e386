#include "engine/sdl/FontCache.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/Log.h"

namespace engine::sdl {

FontCache::~FontCache() = default;

const platform::text::FontSet* FontCache::Faces(bool bold) {
    auto& lookup = bold ? bold_ : regular_;
    if (!lookup) {
        lookup = platform::text::FontLocator::Find(bold ? platform::text::FontWeight::Bold
                                                        : platform::text::FontWeight::Regular);
        if (lookup->fonts) {
            platform::Log::Info("Fonts ({}): {}, {}",
                bold ? "bold" : "regular", lookup->fonts->arabic.file.string(), lookup->fonts->latin.file.string());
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
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return nullptr;
    }
    return &files_.emplace(key, std::move(bytes)).first->second;
}

FontCache::FontPtr FontCache::Open(const platform::text::FontFace& face, int size, bool bold) {
    const std::vector<unsigned char>* bytes = FileBytes(face);
    if (bytes == nullptr) {
        lastError_ = "Could not read font " + face.file.string();
        return FontPtr{};
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    FontPtr font(rw != nullptr ? TTF_OpenFontIndexRW(rw, 1, size, face.index) : nullptr);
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
