#pragma once
// Keeps SDL, SDL_ttf and SDL_image initialised while any user holds a token; the last
// token to go shuts them down, so several renderers (tests) can come and go.
#include <string>

namespace engine::sdl {

class SdlRuntime {
public:
    // withVideo asks for the video subsystem (a window); headless runs never need it.
    static bool Acquire(bool withVideo, std::string* error);
    static void Release(bool withVideo);
};

}  // namespace engine::sdl
