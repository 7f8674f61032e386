#pragma once
// Running an engine's frames until a condition holds, for tests that wait on the
// loopback backend: between frames it waits on the socket, so a bound of frames is also
// a bound of real time, while the game time moves only by the frames' dt.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "platform/HttpClient.h"

namespace testsupport {

inline bool PumpUntil(engine::Engine& engine, const std::function<bool()>& done, int maxFrames, double dt) {
    for (int i = 0; i < maxFrames; ++i) {
        engine.Step(dt);
        if (done()) return true;
        platform::HttpClient::Default().WaitForActivity(std::chrono::milliseconds(5));
    }
    return done();
}

// Until no backend transfer is left, and then a few frames more for what their answers set off.
inline void SettleTransfers(engine::Engine& engine, double dt, int maxFrames = 2000) {
    PumpUntil(engine, [] { return platform::HttpClient::Default().Running() == 0; }, maxFrames, dt);
    for (int i = 0; i < 5; ++i) engine.Step(dt);
}

// One backend call: `send` gets the completion callback; frames run until the reply came
// (none when it never did). The reply slot is shared, so a later retry of the same
// request still has somewhere to write.
template <class T, class Send>
std::optional<T> CallAndPump(engine::Engine& engine, Send send, double dt = 1.0 / 60, int maxFrames = 2000) {
    auto got = std::make_shared<std::optional<T>>();
    send([got](const T& r) { *got = r; });
    EXPECT_TRUE(PumpUntil(engine, [&] { return got->has_value(); }, maxFrames, dt)) << "no reply arrived";
    return *got;
}

}  // namespace testsupport
