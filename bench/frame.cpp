// One frame of 1,000 objects with a small Update each and 100 frame tasks waiting on
// timers, the shape of a busy scene. Target: well under 0.5 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Engine.h"

namespace {

struct Spinner : engine::Component {
    float angle = 0;
    void Update(float dt) override { angle += dt * 90.0f; }
};

struct Waiter : engine::Component {
    int wakes = 0;
    engine::Task<> Loop(double period) {
        for (;;) {
            co_await engine::Wait(period);
            ++wakes;
        }
    }
};

engine::EngineOptions Options() {
    engine::EngineOptions o;
    o.manualClock = true;
    o.pollHttp = false;
    o.seed = 1;
    return o;
}

void BM_FrameWithWaitingTasks(benchmark::State& state) {
    engine::Engine engine(Options());
    const int objects = static_cast<int>(state.range(0));
    const int tasks = static_cast<int>(state.range(1));
    for (int i = 0; i < objects; ++i) {
        auto& go = engine.CreateObject("Object" + std::to_string(i));
        go.AddComponent<Spinner>();
        if (i < tasks) {
            auto& w = go.AddComponent<Waiter>();
            // Periods from 0.5 s to 10 s, so a few tasks wake on some frames.
            w.StartTask(w.Loop(0.5 + 0.095 * i));
        }
    }
    engine.RunFor(1.0, 1.0 / 60);  // everything awake, started and parked
    for (auto _ : state) engine.Step(1.0 / 60);
    state.counters["objects"] = objects;
    state.counters["tasks"] = tasks;
}
BENCHMARK(BM_FrameWithWaitingTasks)->Args({1000, 100})->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
