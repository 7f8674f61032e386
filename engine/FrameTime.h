#pragma once
// What the loop knows about time during a frame. Components get deltaTime as Update's
// argument; this is for the rest (timers of tasks, diagnostics, real time since start).
#include <cstdint>

namespace engine {

struct FrameTime {
    float deltaTime = 0;           // this frame's duration, scaled by timeScale
    float unscaledDeltaTime = 0;   // this frame's duration as the clock measured it
    double time = 0;               // scaled time since start (frame tasks wait on this)
    double unscaledTime = 0;       // sum of unscaled frame durations
    double realtimeSinceStartup = 0;  // the clock's reading since the engine started
    float timeScale = 1;
    uint64_t frameCount = 0;
};

}  // namespace engine
