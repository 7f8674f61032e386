#pragma once
// Turns SDL events into the engine's input: mouse and touch into pointer presses of the
// widgets, Escape (the desktop's back key) into the back-key event, text input and other
// keys into key events. Touch positions are mapped through the letterboxed frame.
#include <SDL.h>

#include "engine/Engine.h"
#include "engine/ui/UiSystem.h"

namespace engine::sdl {

class SdlInput {
public:
    // window may be null (headless). Returns true when the event asked the game to close.
    static bool Handle(const SDL_Event& event, SDL_Window* window, Engine& engine, ui::UiSystem& ui);
    // Where a touch (0..1 across the window) lands in the logical frame.
    static ui::Vec2 TouchToLogical(float nx, float ny, int windowW, int windowH, ui::Vec2 logical);
    static Key KeyFor(SDL_Keycode code);
};

}  // namespace engine::sdl
