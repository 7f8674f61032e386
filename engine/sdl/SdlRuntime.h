#pragma once
// Keeps SDL, SDL_ttf and SDL_image initialised while any user holds a token; the last
// token to go shuts them down, so several renderers (tests) can come and go.
#include "platform/Expected.h"

namespace engine::sdl {

class SdlRuntime {
public:
    // withVideo asks for the video subsystem (a window); headless runs never need it.
    // The reason is SDL's own words for what could not start.
    static platform::Expected<void> Acquire(bool withVideo);
    static void Release(bool withVideo);
};

}  // namespace engine::sdl
