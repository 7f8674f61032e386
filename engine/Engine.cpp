/*
 * Runs the frame loop: each way of advancing time ends in Frame, which commits queued changes,
 * runs hooks and input, starts and updates components, runs frame tasks and commits again.
 * RunFrame takes the duration from the clock, while Step first moves a manual clock by a given
 * amount; RunFor, RunUntil and RunHeadless repeat one of these. Living engines are also kept on a
 * stack whose newest entry is current, and RunningServices answers from that one.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/RunServices.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
// Engines made while another one lives (a test's second run) stack up: when the newest
// goes, the one before it is current again.
std::vector<Engine*>& Running() {
    static std::vector<Engine*> running;
    return running;
}

// NaN, infinite and negative durations become 0, so a bad reading gives a frame in which no time
// passes.
double Sanitize(double dt) { return std::isfinite(dt) && dt > 0 ? dt : 0.0; }
}  // namespace

Engine::Engine(EngineOptions options)
    : options_(options),
      random_(options.seed ? *options.seed : Random::FreshSeed()),
      scenes_(*this) {
    if (options_.manualClock) {
        auto manual = std::make_unique<ManualClock>();
        manual_ = manual.get();
        clock_ = std::move(manual);
    } else {
        clock_ = std::make_unique<RealClock>();
    }
    startClock_ = lastClock_ = clock_->Now();
    if (!options_.seed)
        platform::Log::Info("Random seed {} (pass --seed to repeat it)", random_.GetSeed());
    Running().push_back(this);
    g_current = this;
}

Engine::~Engine() {
    // The objects go while this engine is the running one, so what their OnDestroy asks
    // of the run's services finds this engine's, not another's or none.
    Engine* previous = g_current;
    g_current = this;
    scenes_.DestroyAll();
    g_current = previous;
    std::erase(Running(), this);
    g_current = Running().empty() ? nullptr : Running().back();
}

Engine* Engine::Current() { return g_current; }

Services& RunningServices() {
    if (g_current != nullptr) return g_current->GetServices();
    static Services standIn;
    static bool told = false;
    if (!told) {
        told = true;
        platform::Log::Error("Engine: run services were asked for with no engine running; a stand-in answers");
    }
    return standIn;
}

Services* RunningServicesIfAny() { return g_current != nullptr ? &g_current->GetServices() : nullptr; }

void Engine::SetTimeScale(float scale) {
    // A scale of 0 pauses: deltaTime is 0 and scaled time stands still, while frames and
    // unscaledTime go on. Negative or non-finite scales count as 0.
    time_.timeScale = std::isfinite(scale) && scale > 0 ? scale : 0.0f;
}

void Engine::Quit() {
    if (quit_) return;
    // Set before the event is raised, so a handler that calls Quit again returns at once and
    // OnQuit is not raised twice.
    quit_ = true;
    OnQuit();
}

void Engine::Frame(double dt) {
    if (inFrame_) {
        platform::Log::Warning("Engine: a frame was started from inside a frame; ignored");
        return;
    }
    dt = Sanitize(dt);
    time_.unscaledDeltaTime = static_cast<float>(dt);
    time_.deltaTime = static_cast<float>(dt * time_.timeScale);
    time_.unscaledTime += dt;
    time_.time += dt * time_.timeScale;
    time_.realtimeSinceStartup = clock_->Now() - startClock_;
    ++time_.frameCount;

    // Changes made between frames (set-up code, front end) wake first.
    scenes_.Commit();
    inFrame_ = true;
    scenes_.inFrame_ = true;

    if (options_.pollHttp) platform::HttpClient::Default().Poll();
    frameHooks_();
    input_.Dispatch();

    scenes_.StartPending();
    scenes_.UpdateAll(time_.deltaTime);
    scheduler_.Tick(time_.time);
    scheduler_.RunEndOfFrame();

    // The engine's own inFrame_ stays true through this last commit, so a callback it runs cannot
    // start a nested frame.
    scenes_.inFrame_ = false;
    scenes_.Commit();
    inFrame_ = false;
}

double Engine::RunFrame() {
    const double now = clock_->Now();
    double dt = now - lastClock_;
    lastClock_ = now;
    // With the default cap of 0.25, a 2 s stall becomes one 0.25 s frame; the other 1.75 s are
    // dropped, since lastClock_ has already moved on.
    dt = std::min(Sanitize(dt), static_cast<double>(options_.maxDeltaTime));
    Frame(dt);
    return dt;
}

void Engine::Step(double seconds) {
    seconds = Sanitize(seconds);
    if (manual_) {
        manual_->Advance(seconds);
        // Keeps a later RunFrame from counting the same seconds a second time.
        lastClock_ = manual_->Now();
    } else {
        platform::Log::Warning("Engine::Step: the clock is real; running one frame without moving it");
    }
    Frame(seconds);
}

void Engine::RunFor(double seconds, double frameDt) {
    frameDt = Sanitize(frameDt);
    if (frameDt <= 0) {
        platform::Log::Warning("Engine::RunFor: the frame duration must be positive");
        return;
    }
    double left = Sanitize(seconds);
    // A small tolerance stops float steps (0.1 × 10) from adding a sliver of a frame.
    while (left > 1e-9) {
        const double step = std::min(frameDt, left);
        Step(step);
        left -= step;
    }
}

bool Engine::RunUntil(const std::function<bool()>& done, double maxSeconds, double frameDt) {
    frameDt = Sanitize(frameDt);
    if (frameDt <= 0) return done();
    double elapsed = 0;
    while (!done()) {
        // done() is tested before each step, so a condition that already holds costs no frame, and
        // the last step's effect is still seen before giving up.
        if (elapsed >= maxSeconds - 1e-9) return false;
        Step(frameDt);
        elapsed += frameDt;
    }
    return true;
}

uint64_t Engine::RunHeadless(double fps, double maxSeconds) {
    const double frame = fps > 0 ? 1.0 / fps : 1.0 / 60;
    const double start = clock_->Now();
    uint64_t frames = 0;
    while (!quit_) {
        if (maxSeconds > 0 && clock_->Now() - start >= maxSeconds - 1e-9) break;
        if (manual_) {
            Step(frame);
        } else {
            const double begin = clock_->Now();
            RunFrame();
            const double spent = clock_->Now() - begin;
            // Just the rest of the frame is slept: at 50 fps a frame that took 5 ms sleeps about
            // 15 ms, and one over 20 ms does not sleep.
            if (spent < frame) std::this_thread::sleep_for(std::chrono::duration<double>(frame - spent));
        }
        ++frames;
    }
    return frames;
}

}  // namespace engine
