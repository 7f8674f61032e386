/*
 * Feeds hand-made SDL events to SdlInput::Handle and checks what the engine reports through
 * OnApplicationPause. The subscription collects the reports in a list that is emptied before each
 * case. Going to the background or being minimised must report true, coming back false, and moving
 * the window nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/ManualEngine.h"
#include "engine/sdl/SdlInput.h"
#include "support/Subscriptions.h"

namespace {

SDL_Event AppEvent(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_WINDOWEVENT) e.window.event = windowEvent;
    return e;
}

TEST(SdlInput, GoingToTheBackgroundAndBackBecomeTheEnginesPauseEvent) {
    engine::Engine engine{enginetest::ManualOptions()};
    engine::ui::UiSystem ui(engine);
    std::vector<bool> paused;
    testutil::Subscriptions subs;
    subs += engine.OnApplicationPause.Add([&](bool p) { paused.push_back(p); });
    struct Case {
        SDL_Event event;
        // An empty value means no report at all. Otherwise the list must hold exactly this one, so
        // a repeated report fails too.
        std::optional<bool> expected;
    };
    const std::vector<Case> cases = {
        {AppEvent(SDL_APP_WILLENTERBACKGROUND), true},
        {AppEvent(SDL_APP_DIDENTERFOREGROUND), false},
        {AppEvent(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED), true},
        {AppEvent(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED), false},
        {AppEvent(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MOVED), std::nullopt},
    };
    for (const Case& c : cases) {
        paused.clear();
        EXPECT_FALSE(engine::sdl::SdlInput::Handle(c.event, nullptr, engine, ui));
        if (c.expected) EXPECT_EQ(paused, std::vector<bool>{*c.expected}) << c.event.type;
        else EXPECT_TRUE(paused.empty()) << c.event.type;
    }
}

}  // namespace
