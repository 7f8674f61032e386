#pragma once
// A headless front end on the manual clock, as the screen tests open one.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/sdl/FrontEnd.h"

namespace testsupport {

// At phone size unless a screen size is given.
inline ::testing::AssertionResult OpenHeadless(std::unique_ptr<engine::sdl::FrontEnd>& fe, std::uint64_t seed,
                                               int width = 540, int height = 960) {
    engine::sdl::FrontEndOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    options.manualClock = true;
    options.seed = seed;
    auto open = engine::sdl::FrontEnd::Open(options);
    if (!open.frontEnd) return ::testing::AssertionFailure() << open.error;
    fe = std::move(open.frontEnd);
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
