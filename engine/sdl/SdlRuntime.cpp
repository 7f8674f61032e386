/*
 * SDL, SDL_ttf and SDL_image stay up while at least one user is counted, with a second count for
 * those who need video. The first Acquire starts the libraries in order, and a failure part way
 * undoes the steps already taken. Each successful Acquire needs one Release with the same
 * withVideo value, or the counts no longer match what is running.
 */
#include "engine/sdl/SdlRuntime.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <string>

namespace engine::sdl {
namespace {

int g_users = 0;
int g_videoUsers = 0;

}  // namespace

platform::Expected<void> SdlRuntime::Acquire(bool withVideo) {
    if (g_users == 0) {
        if (SDL_Init(SDL_INIT_EVENTS) != 0) {
            return platform::Error{std::string("SDL could not start: ") + SDL_GetError()};
        }
        if (TTF_Init() != 0) {
            platform::Error error{std::string("SDL_ttf could not start: ") + TTF_GetError()};
            SDL_Quit();
            return error;
        }
        const int formats = IMG_INIT_PNG | IMG_INIT_JPG;
        if ((IMG_Init(formats) & formats) != formats) {
            platform::Error error{std::string("SDL_image could not start PNG and JPEG support: ") + IMG_GetError()};
            TTF_Quit();
            SDL_Quit();
            return error;
        }
    }
    if (withVideo && g_videoUsers == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        platform::Error error{SDL_GetError()};
        // With no user counted yet, this very call started the libraries, so a video failure takes
        // them down again. Otherwise they belong to earlier users and stay up.
        if (g_users == 0) {
            IMG_Quit();
            TTF_Quit();
            SDL_Quit();
        }
        return error;
    }
    ++g_users;
    if (withVideo) {
        ++g_videoUsers;
    }
    return {};
}

void SdlRuntime::Release(bool withVideo) {
    if (withVideo && --g_videoUsers == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (--g_users == 0) {
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }
}

}  // namespace engine::sdl
