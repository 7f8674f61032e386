#pragma once
// The pictures a frame shows: read from files, from downloaded bytes (PNG and JPEG only)
// or from the game's own art (SVG and whatever else SDL_image reads), decoded once and
// kept as textures of the display's target until released.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>

#include "engine/sdl/Texture.h"
#include "platform/Expected.h"

namespace engine::sdl {

// A picture the store holds; refer to it by this value. Drawing a released image draws
// nothing.
struct Image {
    std::uint32_t id = 0;
    int width = 0;
    int height = 0;
    explicit operator bool() const { return id != 0; }
};

class ImageStore {
public:
    // Textures are made for target, the renderer that draws them.
    explicit ImageStore(SDL_Renderer* target) : target_(target) {}
    ImageStore(const ImageStore&) = delete;
    ImageStore& operator=(const ImageStore&) = delete;

    platform::Expected<Image> LoadImage(const std::filesystem::path& file);
    // Pictures downloaded into memory (PNG, JPEG).
    platform::Expected<Image> LoadImage(std::span<const std::byte> bytes);
    // Pictures the game drew itself (SVG text, bitmaps made in code), in any format SDL_image reads.
    platform::Expected<Image> LoadOwnArt(std::span<const std::byte> bytes);
    void ReleaseImage(const Image& image);

    // Null for an image that was released or never held here.
    SDL_Texture* Texture(const Image& image) const;
    std::size_t Count() const { return images_.size(); }

private:
    platform::Expected<Image> Adopt(SDL_Surface* surface, const std::string& what);

    SDL_Renderer* target_;
    std::map<std::uint32_t, TexturePtr> images_;
    std::uint32_t nextImage_ = 1;
};

}  // namespace engine::sdl
