/*
 * Tests whether a block of bytes decodes as a picture and, if so, wraps those same encoded bytes;
 * the decoded pixels only serve the check.
 */
#include "engine/ui/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <limits>
#include <string>

namespace engine::ui {

platform::Expected<Picture> DecodePicture(std::span<const std::byte> bytes) {
    if (bytes.empty()) return platform::Error{"no data"};
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return platform::Error{"too large"};
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return platform::Error{SDL_GetError()};
    // The 1 makes SDL_image close rw itself, on failure too, so no path here frees it.
    SDL_Surface* surface = IMG_Load_RW(rw, 1);
    if (!surface) return platform::Error{std::string("not a picture: ") + IMG_GetError()};
    const bool usable = surface->w >= 1;
    SDL_FreeSurface(surface);
    if (!usable) return platform::Error{"the picture is empty"};
    return Picture::FromBytes(bytes);
}

}  // namespace engine::ui
