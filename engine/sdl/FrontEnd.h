#pragma once
// The game's front end: owns the engine, the widgets' UI system and the renderer, and
// runs the frame loop — SDL events become pointer and key input, the engine runs a
// frame, the widget trees are drawn and the frame is presented (in a window, or
// offscreen with --headless). With automation on, commands come from standard input
// and answers go to standard output.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/automation/Driver.h"
#include "engine/automation/LineReader.h"
#include "engine/sdl/Renderer.h"
#include "engine/sdl/RendererPainter.h"
#include "engine/ui/Style.h"
#include "engine/ui/UiSystem.h"

namespace platform {
class QuitSignals;
}

namespace engine::sdl {

struct FrontEndOptions {
    bool headless = false;
    int width = 540;   // logical pixels; the window scales them
    int height = 960;
    bool automation = false;
    float timeScale = 1;
    std::optional<std::uint64_t> seed;
    std::string title = "Qilaa";
    // Tests: a manual clock that only Step moves, and no standard input even with automation.
    bool manualClock = false;
};

class FrontEnd;

struct FrontEndOpen {
    std::unique_ptr<FrontEnd> frontEnd;
    std::string error;  // why it could not start (no display: how to start headless)
};

class FrontEnd {
    struct Key {};

public:
    static FrontEndOpen Open(const FrontEndOptions& options);
    FrontEnd(Key, const FrontEndOptions& options, std::unique_ptr<Renderer> renderer);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    Engine& GetEngine() { return *engine_; }
    ui::UiSystem& Ui() { return *ui_; }
    Renderer& GetRenderer() { return *renderer_; }
    // Null unless started with automation.
    automation::Driver* Automation() { return driver_.get(); }
    const FrontEndOptions& Options() const { return options_; }

    // Frames until the engine quits; returns the process exit code.
    int Run();
    // One frame on the real clock; false once the engine has been asked to quit.
    bool Frame();
    // Manual clock only: one frame of dt seconds (events, frame, drawing).
    void Step(double dt);
    // The last frame drawn, as PNG.
    Status SaveScreenshot(const std::filesystem::path& file);
    void SetBackground(ui::Color color) { background_ = color; }
    // SIGINT and SIGTERM then end the run as closing the window does, with or without one.
    void QuitOn(platform::QuitSignals& signals) { quitSignals_ = &signals; }

private:
    void PollEvents();
    void PollAutomation();
    void Draw();
    void SyncTextInput();

    FrontEndOptions options_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ui::UiSystem> ui_;
    std::unique_ptr<RendererPainter> painter_;
    std::unique_ptr<automation::Driver> driver_;
    std::unique_ptr<automation::LineReader> stdin_;
    ui::Color background_ = ui::style::kBackground;
    bool textInput_ = false;
    bool screenAwake_ = false;
    bool pointerDown_ = false;
    platform::QuitSignals* quitSignals_ = nullptr;
};

}  // namespace engine::sdl
