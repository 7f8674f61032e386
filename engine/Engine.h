#pragma once
// The engine: one clock, the frame loop, the object store and scenes, the frame-task
// scheduler, input, random numbers and the application flags. A front end (the SDL
// window, or the headless driver) calls RunFrame() once per frame; tests use a manual
// clock and Step()/RunFor().
//
// A frame: commit changes queued outside frames, frame hooks (HTTP poll), input, Start
// of new components, Update(dt) of every active component, frame tasks, end-of-frame
// tasks, then commit the changes queued during the frame (creations, destructions,
// scene loads).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Clock.h"
#include "engine/Event.h"
#include "engine/FrameTime.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/Scheduler.h"
#include "engine/Services.h"

namespace engine {

struct EngineOptions {
    bool manualClock = false;       // tests: time moves only by Step/RunFor
    bool pollHttp = true;           // call platform::HttpClient::Default().Poll() each frame
    std::optional<uint64_t> seed;   // random seed (--seed N); fresh when absent
    float maxDeltaTime = 0.25f;     // RunFrame caps a long stall to this frame duration
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The most recently made engine still alive (for static facades of the game).
    static Engine* Current();

    // --- the loop
    // One frame measured on the clock; returns its unscaled duration.
    double RunFrame();
    // One frame of the given duration, leaving the clock alone (front ends that measure
    // time themselves; prefer RunFrame).
    void Frame(double dt);
    // Manual clock: advance it by seconds and run one frame of that duration.
    void Step(double seconds);
    // Manual clock: frames of frameDt until seconds have passed (the last one shorter).
    void RunFor(double seconds, double frameDt);
    // Manual clock: frames of frameDt until done() holds or maxSeconds have passed.
    // True when done() held.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds, double frameDt);
    // Frames until Quit() (or maxSeconds of clock time when > 0), at about fps frames a
    // second on a real clock. Returns the number of frames run.
    uint64_t RunHeadless(double fps = 60, double maxSeconds = 0);
    bool InFrame() const { return inFrame_; }

    const FrameTime& Time() const { return time_; }
    void SetTimeScale(float scale);
    const Clock& GetClock() const { return *clock_; }
    ManualClock* Manual() const { return manual_; }

    // Called once a frame, before input and updates, in the order added.
    Connection AddFrameHook(std::function<void()> hook) { return frameHooks_.Add(std::move(hook)); }

    SceneManager& Scenes() { return scenes_; }
    Scheduler& Tasks() { return scheduler_; }
    Input& GetInput() { return input_; }
    Random& Rng() { return random_; }
    Services& GetServices() { return services_; }

    // --- shortcuts to the object store
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr) {
        return scenes_.CreateObject(std::move(name), parent);
    }
    void Destroy(GameObject& object) { scenes_.Destroy(object); }
    void Destroy(Component& component) { scenes_.Destroy(component); }
    void DontDestroyOnLoad(GameObject& object) { scenes_.DontDestroyOnLoad(object); }
    Handle<GameObject> Instantiate(std::string_view name, GameObject* parent = nullptr) {
        return scenes_.Instantiate(name, parent);
    }
    const std::string& ActiveSceneName() const { return scenes_.ActiveSceneName(); }

    // --- application flags, read by the front end
    void Quit();
    bool QuitRequested() const { return quit_; }
    Event<> OnQuit;
    // Raised by the front end when the application goes to the background or is minimised
    // (true) and when it comes back (false).
    Event<bool> OnApplicationPause;
    void SetKeepScreenAwake(bool on) { keepScreenAwake_ = on; }
    bool KeepScreenAwake() const { return keepScreenAwake_; }
    void SetRunInBackground(bool on) { runInBackground_ = on; }
    bool RunInBackground() const { return runInBackground_; }

private:
    EngineOptions options_;
    std::unique_ptr<Clock> clock_;
    ManualClock* manual_ = nullptr;
    double lastClock_ = 0;
    double startClock_ = 0;
    FrameTime time_;
    bool inFrame_ = false;
    bool quit_ = false;
    bool keepScreenAwake_ = false;
    bool runInBackground_ = false;
    // First of the parts, so services outlive every object and task that uses them.
    Services services_;
    Event<> frameHooks_;
    Input input_;
    Random random_;
    // Declared before the scenes: objects (and their tasks) go first, the scheduler last.
    Scheduler scheduler_;
    SceneManager scenes_;
};

}  // namespace engine
