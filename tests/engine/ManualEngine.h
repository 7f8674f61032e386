#pragma once
// Engine options for tests: a manual clock, a fixed seed, no HTTP polling.
#include "engine/Engine.h"

namespace enginetest {

inline engine::EngineOptions ManualOptions(uint64_t seed = 1) {
    engine::EngineOptions o;
    o.manualClock = true;
    o.pollHttp = false;
    o.seed = seed;
    return o;
}

}  // namespace enginetest
