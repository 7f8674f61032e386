/*
 * Translates SDL events into calls on the UI and the engine. Handle is given one event at a time:
 * mouse, wheel and finger events become pointer calls in logical coordinates, keys and typed text
 * go to the engine's input, and app or window state changes pause or resume the engine. Only a
 * quit event makes it return true.
 */
#include "engine/sdl/SdlInput.h"

#include <algorithm>
#include <string>

namespace engine::sdl {

ui::Vec2 SdlInput::TouchToLogical(float nx, float ny, int windowW, int windowH, ui::Vec2 logical) {
    // Without a window size there are no bars to account for, and the 0 to 1 position is simply
    // stretched over the frame.
    if (windowW <= 0 || windowH <= 0) return {nx * logical.x, ny * logical.y};
    // The frame is scaled to fit and centred, with bars on the long sides.
    const float scale = std::min(windowW / logical.x, windowH / logical.y);
    const float offX = (windowW - logical.x * scale) / 2;
    const float offY = (windowH - logical.y * scale) / 2;
    // In a 1080 x 2400 window with a 540 x 960 frame the scale is 2 and offY 240, so ny = 0.5
    // gives (1200 - 240) / 2 = 480. A touch on a bar is not clamped: ny = 0 gives -120.
    return {(nx * windowW - offX) / scale, (ny * windowH - offY) / scale};
}

Key SdlInput::KeyFor(SDL_Keycode code) {
    switch (code) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_LSHIFT: return Key::LeftShift;
        // SDL's letter codes are lowercase ASCII, whatever Shift does. Other printable keys are
        // Unknown here; their text comes with SDL_TEXTINPUT.
        default: return code >= SDLK_a && code <= SDLK_z ? Key::Letter : Key::Unknown;
    }
}

bool SdlInput::Handle(const SDL_Event& e, SDL_Window* window, Engine& engine, ui::UiSystem& ui) {
    const auto at = [](int x, int y) { return ui::Vec2{static_cast<float>(x), static_cast<float>(y)}; };
    switch (e.type) {
        case SDL_QUIT: return true;
        // The renderer's logical size makes SDL report mouse positions in frame pixels.
        // Touches also arrive as mouse events; those are skipped for the finger ones.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                ui.PointerDown(at(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                ui.PointerUp(at(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            // Moves count only while the left button is held, so hovering sends nothing.
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                ui.PointerMove(at(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            // SDL_GetMouseState reports window coordinates, not the logical ones of mouse events,
            // hence the conversion.
            SDL_GetMouseState(&x, &y);
            float lx = static_cast<float>(x), ly = static_cast<float>(y);
            if (window) {
                int w = 0, h = 0;
                SDL_GetWindowSize(window, &w, &h);
                const ui::Vec2 p = TouchToLogical(w ? lx / w : 0, h ? ly / h : 0, w, h, ui.ScreenSize());
                lx = p.x;
                ly = p.y;
            }
            const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            ui.Wheel({lx, ly}, static_cast<float>(notches));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            int w = 0, h = 0;
            if (window) SDL_GetWindowSize(window, &w, &h);
            const ui::Vec2 p = TouchToLogical(e.tfinger.x, e.tfinger.y, w, h, ui.ScreenSize());
            if (e.type == SDL_FINGERDOWN) ui.PointerDown(p);
            else if (e.type == SDL_FINGERUP) ui.PointerUp(p);
            else ui.PointerMove(p);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Keycode code = e.key.keysym.sym;
            // Escape and the Android back key are the device's back key.
            if (code == SDLK_ESCAPE || code == SDLK_AC_BACK) {
                // Back fires once per press: repeats and the release are dropped, and FeedKey sees
                // none of them.
                if (down && !e.key.repeat) engine.GetInput().PressBack();
                break;
            }
            const Key key = KeyFor(code);
            if (key == Key::Letter) engine.GetInput().FeedKey({key, down, std::string(1, static_cast<char>(code))});
            else if (key != Key::Unknown) engine.GetInput().FeedKey({key, down, {}});
            break;
        }
        case SDL_APP_WILLENTERBACKGROUND: engine.OnApplicationPause(true); break;
        case SDL_APP_DIDENTERFOREGROUND: engine.OnApplicationPause(false); break;
        case SDL_WINDOWEVENT:
            // Minimising and going to the background both pause the engine, and nothing here
            // filters out a second call with the same value.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) engine.OnApplicationPause(true);
            if (e.window.event == SDL_WINDOWEVENT_RESTORED) engine.OnApplicationPause(false);
            break;
        case SDL_TEXTINPUT:
            // One event may carry several UTF-8 bytes, as from an input method. A typed letter can
            // thus arrive twice, as Key::Letter and as Key::Character, and no release follows a
            // Character.
            engine.GetInput().FeedKey({Key::Character, true, e.text.text});
            break;
        default: break;
    }
    return false;
}

}  // namespace engine::sdl
