#pragma once
// Resumes frame tasks. The loop calls Tick after the components' updates and
// RunEndOfFrame after that; tasks resume nowhere else. A timed wait costs nothing per
// frame until it is due (a heap ordered by wake time); WaitUntil conditions are checked
// once a frame.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

#include "engine/Handle.h"
#include "engine/Task.h"

namespace engine {

class TaskHost;

// Hosts and task handles hold a Handle to it, so they notice when it is gone.
class Scheduler : public Trackable {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Takes the task over; it first runs at the next Tick. host may be null.
    TaskHandle Start(Task<> task, TaskHost* host);
    void Stop(uint64_t id);
    void StopAll(TaskHost* host);
    bool IsRunning(uint64_t id) const;
    std::size_t Count() const { return records_.size(); }

    // Resumes new tasks, tasks whose wait is over and tasks whose condition holds.
    // now is the loop's scaled time.
    void Tick(double now);
    void RunEndOfFrame();

    // The scheduler resuming a task at this moment, if any.
    static Scheduler* Running();
    bool ParkTimer(std::coroutine_handle<> frame, double seconds);
    bool ParkEndOfFrame(std::coroutine_handle<> frame);
    bool ParkUntil(std::coroutine_handle<> frame, std::function<bool()> ready);

private:
    struct Record {
        uint64_t id = 0;
        TaskHost* host = nullptr;
        std::coroutine_handle<> root;
        std::coroutine_handle<> resumeAt;  // the innermost frame that is suspended
        uint32_t parkSeq = 0;              // bumped on every resume; stale wake-ups skip
        std::function<bool()> ready;
        bool running = false;
        bool stopRequested = false;
    };
    struct Parked {
        uint64_t id;
        uint32_t seq;
    };
    struct Timer {
        double wake;
        uint64_t order;
        Parked who;
        bool operator>(const Timer& o) const { return wake != o.wake ? wake > o.wake : order > o.order; }
    };

    void Resume(Parked who);
    void Destroy(uint64_t id);
    Record* Find(uint64_t id);

    std::unordered_map<uint64_t, std::unique_ptr<Record>> records_;
    std::vector<Parked> nextFrame_;
    std::vector<Parked> endOfFrame_;
    std::vector<Parked> conditions_;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> timers_;
    uint64_t nextId_ = 0;
    uint64_t timerOrder_ = 0;
    double now_ = 0;
    Record* current_ = nullptr;
};

}  // namespace engine
