/*
 * Turns picture files and bytes into textures on the renderer and hands out small Image values
 * that name them by id. The loaders differ in how they decode, then meet in Adopt, which uploads
 * the surface and stores the texture; Texture looks the id up for drawing until ReleaseImage drops
 * the entry. Downloaded bytes pass format and chunk checks first, while the game's own art is
 * checked for size alone.
 */
#include "engine/sdl/ImageStore.h"

#include <SDL_image.h>

#include <initializer_list>
#include <limits>

namespace engine::sdl {
namespace {

// Walks the chunks of a PNG: 4 bytes of length, 4 of type, the data and 4 of checksum, so 12 plus
// the length. The caller has matched the 8-byte signature. A chunk at 8 with length 13 puts the
// next one at 33; bytes after IEND are ignored.
bool PngChunksFit(std::span<const std::byte> bytes) {
    std::size_t at = 8;  // past the signature
    while (at + 12 <= bytes.size()) {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length = (length << 8) | std::to_integer<std::uint32_t>(bytes[at + i]);
        // The loop condition keeps this subtraction from going below zero, and no sum with length
        // is needed that could overflow.
        if (length > bytes.size() - at - 12) return false;
        const bool end = std::to_integer<char>(bytes[at + 4]) == 'I' && std::to_integer<char>(bytes[at + 5]) == 'E' &&
                         std::to_integer<char>(bytes[at + 6]) == 'N' && std::to_integer<char>(bytes[at + 7]) == 'D';
        at += 12 + length;
        if (end) return true;
    }
    // Without IEND the chunks pass if the last one ends exactly at the end.
    return at == bytes.size();
}

}  // namespace

// Takes ownership of surface and frees it whether or not the upload works; null stands for a
// failed decode, so callers pass their result on unchecked.
platform::Expected<Image> ImageStore::Adopt(SDL_Surface* surface, const std::string& what) {
    if (surface == nullptr) {
        return platform::Error{"Could not read the picture " + what + ": " + IMG_GetError()};
    }
    TexturePtr texture(SDL_CreateTextureFromSurface(target_, surface));
    const int w = surface->w;
    const int h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) {
        return platform::Error{"Could not upload the picture " + what + ": " + SDL_GetError()};
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    const std::uint32_t id = nextImage_++;
    images_.emplace(id, std::move(texture));
    return Image{id, w, h};
}

platform::Expected<Image> ImageStore::LoadImage(const std::filesystem::path& file) {
    return Adopt(IMG_Load(file.c_str()), file.string());
}

platform::Expected<Image> ImageStore::LoadImage(std::span<const std::byte> bytes) {
    if (bytes.empty()) {
        return platform::Error{"Could not read the downloaded picture: no data"};
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return platform::Error{"Could not read the downloaded picture: too large"};
    }
    // Only the two formats pictures come in are decoded: SDL_image would otherwise try
    // every decoder it has (SVG, XCF, TGA, ...) on whatever a server sent.
    const auto startsWith = [&](std::initializer_list<unsigned> magic) {
        if (bytes.size() < magic.size()) return false;
        std::size_t i = 0;
        for (unsigned b : magic)
            if (std::to_integer<unsigned>(bytes[i++]) != b) return false;
        return true;
    };
    const bool png = startsWith({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    const bool jpeg = startsWith({0xFF, 0xD8, 0xFF});
    const std::string what = "of " + std::to_string(bytes.size()) + " downloaded bytes";
    if (!png && !jpeg) return platform::Error{"Could not read the picture " + what + ": not a PNG or JPEG picture"};
    // A downloaded picture is whole in memory, so every PNG chunk must fit inside it; a
    // chunk claiming more would have the decoder read and checksum past the end for seconds.
    if (png && !PngChunksFit(bytes)) return platform::Error{"Could not read the picture " + what + ": a damaged PNG picture"};
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = nullptr;
    if (rw != nullptr) {
        surface = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
        // The PNG and JPG loaders leave the stream open, so it is closed here; IMG_Load_RW in
        // LoadOwnArt closes its own because of the 1.
        SDL_RWclose(rw);
    }
    return Adopt(surface, what);
}

platform::Expected<Image> ImageStore::LoadOwnArt(std::span<const std::byte> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return platform::Error{"Could not draw the game's own picture: " + std::to_string(bytes.size()) + " bytes"};
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = rw != nullptr ? IMG_Load_RW(rw, 1) : nullptr;
    return Adopt(surface, "of the game's own picture");
}

void ImageStore::ReleaseImage(const Image& image) {
    images_.erase(image.id);
}

SDL_Texture* ImageStore::Texture(const Image& image) const {
    // A released id gives null, which callers must check; ids count up, so a stale Image doesn't
    // hit a later picture.
    auto it = images_.find(image.id);
    return it == images_.end() ? nullptr : it->second.get();
}

}  // namespace engine::sdl
