/*
 * Builds the engine, UI, painter and renderer and drives them in a fixed order per frame: signals
 * and events, automation lines, the engine's frame, drawing, then bringing text input and the
 * screen saver in line with the new state. Run repeats Frame until the engine has been asked to
 * quit, while Step does the same work for a given dt on the manual clock. Requests to quit from
 * the window, a signal or the end of standard input go through Engine::Quit, so the frame in
 * progress is still drawn.
 */
#include "engine/sdl/FrontEnd.h"

#include <cstdio>
#include <thread>

#include "engine/sdl/SdlInput.h"
#include "engine/ui/InputField.h"
#include "platform/Log.h"
#include "platform/QuitSignals.h"

namespace engine::sdl {

FrontEndOpen FrontEnd::Open(const FrontEndOptions& options) {
    RendererConfig config;
    config.mode = options.headless ? DisplayMode::Headless : DisplayMode::Window;
    config.width = options.width;
    config.height = options.height;
    config.title = options.title;
    auto renderer = Renderer::Open(config);
    if (!renderer) return {nullptr, renderer.error().message};
    return {std::make_unique<FrontEnd>(Key{}, options, std::move(*renderer)), {}};
}

// The order of construction follows need: the UI takes the engine, the painter takes the renderer,
// and the driver takes both engine and UI.
FrontEnd::FrontEnd(Key, const FrontEndOptions& options, std::unique_ptr<Renderer> renderer)
    : options_(options), renderer_(std::move(renderer)) {
    EngineOptions eo;
    eo.manualClock = options.manualClock;
    eo.seed = options.seed;
    engine_ = std::make_unique<Engine>(eo);
    engine_->SetTimeScale(options.timeScale);
    ui_ = std::make_unique<ui::UiSystem>(
        *engine_, ui::Vec2{static_cast<float>(options.width), static_cast<float>(options.height)});
    painter_ = std::make_unique<RendererPainter>(*renderer_);
    if (options.automation) {
        automation::DriverHooks hooks;
        hooks.screenshot = [this](const std::filesystem::path& file) { return SaveScreenshot(file).error; };
        hooks.reply = [](const std::string& line) {
            // Standard output carries answers only, one line each, sent at once.
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        };
        driver_ = std::make_unique<automation::Driver>(*engine_, *ui_, std::move(hooks));
        if (!options.manualClock) stdin_ = std::make_unique<automation::LineReader>(0);
    }
    // SDL starts with text input on; it is only wanted while a field has the focus.
    if (renderer_->GetDisplay().Window()) SDL_StopTextInput();
}

// The driver goes first because it was built on the engine and the UI.
FrontEnd::~FrontEnd() {
    // Widgets go with the engine, before the painter and renderer they drew through.
    driver_.reset();
    engine_.reset();
    ui_.reset();
    painter_.reset();
    renderer_.reset();
}

void FrontEnd::PollEvents() {
    // Signals are taken before the window check, so they also end a headless run, which reads no
    // SDL events.
    if (quitSignals_)
        if (auto signal = quitSignals_->Take(); signal && !engine_->QuitRequested()) {
            platform::Log::Info("Signal {} received, quitting", *signal);
            engine_->Quit();
        }
    if (!renderer_->GetDisplay().Window()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (SdlInput::Handle(e, renderer_->GetDisplay().Window(), *engine_, *ui_)) engine_->Quit();
    }
}

void FrontEnd::PollAutomation() {
    if (!stdin_ || !driver_) return;
    for (auto& line : stdin_->Poll()) driver_->Submit(std::move(line));
    // Piped commands can arrive long before they have run, so a closed input ends the run just
    // when the driver is idle as well.
    if (stdin_->Closed() && driver_->Idle() && !engine_->QuitRequested()) {
        platform::Log::Info("Automation: standard input closed, quitting");
        engine_->Quit();
    }
}

void FrontEnd::SyncTextInput() {
    if (!renderer_->GetDisplay().Window()) return;
    const bool want = ui::InputField::FocusedField() != nullptr;
    // SDL is called just when the wanted state changes. textInput_ starts false, which matches the
    // stop in the constructor, and the check comes after the engine's frame because that may have
    // moved the focus.
    if (want != textInput_) {
        textInput_ = want;
        if (want) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    if (engine_->KeepScreenAwake() != screenAwake_) {
        screenAwake_ = engine_->KeepScreenAwake();
        if (screenAwake_) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
}

void FrontEnd::Draw() {
    renderer_->GetSurface().BeginFrame(RendererPainter::ToColor(background_));
    ui_->Paint(*painter_);
    renderer_->EndFrame();
    painter_->EndFrame();
}

bool FrontEnd::Frame() {
    PollEvents();
    PollAutomation();
    engine_->RunFrame();
    Draw();
    SyncTextInput();
    return !engine_->QuitRequested();
}

void FrontEnd::Step(double dt) {
    if (!engine_->Manual()) {
        platform::Log::Warning("FrontEnd::Step needs the manual clock; running a measured frame");
        Frame();
        return;
    }
    PollEvents();
    PollAutomation();
    engine_->Step(dt);
    Draw();
    SyncTextInput();
}

int FrontEnd::Run() {
    // A window with vsync is paced by presenting (or by the renderer itself without it);
    // the offscreen frame never waits, so keep it at 60 frames a second here.
    const bool paceHere = renderer_->GetDisplay().Mode() == DisplayMode::Headless;
    const auto frame = std::chrono::microseconds(1'000'000 / 60);
    auto next = std::chrono::steady_clock::now();
    while (Frame()) {
        if (paceHere) {
            // Counting from the last target rather than from now keeps sleep overshoot from adding
            // up. Targets are 16666 microseconds apart; if a frame ends at 50000 with its target
            // at 16666, next becomes 50000 and the following target is 66666.
            next += frame;
            const auto now = std::chrono::steady_clock::now();
            if (next < now) next = now;  // after a stall, do not rush to catch up
            else std::this_thread::sleep_until(next);
        }
    }
    return 0;
}

Status FrontEnd::SaveScreenshot(const std::filesystem::path& file) { return renderer_->GetDisplay().SaveScreenshot(file); }

}  // namespace engine::sdl
