#pragma once
// Decoding downloaded bytes (PNG, JPEG) into a picture a widget can show. The drawing
// layer the program links (engine/sdl) does the decoding; callers see only the picture
// or the reason it is not one.
#include <cstddef>
#include <span>

#include "engine/ui/Picture.h"
#include "platform/Expected.h"

namespace engine::ui {

// The bytes as a picture at least one pixel wide, or why they are not one.
platform::Expected<Picture> DecodePicture(std::span<const std::byte> bytes);

}  // namespace engine::ui
