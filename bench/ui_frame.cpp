// One frame of a menu-like screen (bench/menu_scene.h) laid out, hit-tested once and
// drawn offscreen through the real renderer.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "bench/menu_scene.h"
#include "engine/sdl/FrontEnd.h"

namespace {

using namespace engine::ui;

void MenuFrame(benchmark::State& state, void (*build)(engine::Scene&)) {
    engine::sdl::FrontEndOptions options;
    options.headless = true;
    options.manualClock = true;
    auto open = engine::sdl::FrontEnd::Open(options);
    if (!open.frontEnd) {
        state.SkipWithError(open.error.c_str());
        return;
    }
    auto& fe = *open.frontEnd;
    fe.GetEngine().Scenes().RegisterScene("menu", build);
    fe.GetEngine().Scenes().LoadScene("menu");
    fe.Step(1.0 / 60);
    fe.Step(1.0 / 60);  // text textures are made on the first frames, then reused
    std::size_t widgets = 0;
    fe.Ui().Visit([&](engine::GameObject&, const RectF&, const RectF&) { ++widgets; });
    for (auto _ : state) {
        fe.Ui().PointerMove({270, 480});
        fe.Step(1.0 / 60);
        benchmark::DoNotOptimize(fe.Ui().HitTest({270, 300}));
    }
    state.counters["widgets"] = static_cast<double>(widgets);
    // QILAA_UI_FRAME_SHOT=file.png keeps the last frame, to compare drawing changes by eye
    // or pixel by pixel.
    if (const char* shot = std::getenv("QILAA_UI_FRAME_SHOT"); shot != nullptr && shot[0] != '\0') {
        if (auto saved = fe.GetRenderer().GetDisplay().SaveScreenshot(shot); !saved.ok()) state.SkipWithError(saved.error.c_str());
    }
}
void BM_MenuFrame(benchmark::State& state) { MenuFrame(state, bench::BuildMenu); }
// The game's screens sit on a backdrop with two large translucent glows.
void BM_MenuFrameWithGlows(benchmark::State& state) { MenuFrame(state, bench::BuildMenuWithGlows); }
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MenuFrameWithGlows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frame while a counter runs (gold counting up): its text is new every frame,
// so it is shaped, split into runs, measured and rasterised each time.
void BM_MenuFrameCountingUp(benchmark::State& state) {
    engine::sdl::FrontEndOptions options;
    options.headless = true;
    options.manualClock = true;
    auto open = engine::sdl::FrontEnd::Open(options);
    if (!open.frontEnd) {
        state.SkipWithError(open.error.c_str());
        return;
    }
    auto& fe = *open.frontEnd;
    fe.GetEngine().Scenes().RegisterScene("menu", bench::BuildMenu);
    fe.GetEngine().Scenes().LoadScene("menu");
    fe.Step(1.0 / 60);
    engine::GameObject* counter = fe.GetEngine().Scenes().ActiveScene().Find("Menu/Header/Counter0/Text");
    Text* text = counter != nullptr ? counter->GetComponent<Text>() : nullptr;
    if (text == nullptr) {
        state.SkipWithError("no counter text in the menu");
        return;
    }
    int gold = 1250;
    for (auto _ : state) {
        text->SetText(std::to_string(++gold));
        fe.Step(1.0 / 60);
    }
}
BENCHMARK(BM_MenuFrameCountingUp)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
