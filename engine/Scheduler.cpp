#include "engine/Scheduler.h"

#include "engine/TaskHost.h"
#include "platform/Log.h"

namespace engine {

namespace {
Scheduler* g_running = nullptr;
// Two timers closer than this count as simultaneous: sums of frame steps such as 0.1
// must not wake a one-second wait a frame late.
constexpr double kTimeEpsilon = 1e-9;

void WarnNoTask() {
    platform::Log::Warning("Frame task: awaited outside a running task; continuing at once");
}
}  // namespace

namespace detail {
bool ParkTimer(std::coroutine_handle<> frame, double seconds) {
    if (auto* s = Scheduler::Running()) return s->ParkTimer(frame, seconds);
    WarnNoTask();
    return false;
}
bool ParkEndOfFrame(std::coroutine_handle<> frame) {
    if (auto* s = Scheduler::Running()) return s->ParkEndOfFrame(frame);
    WarnNoTask();
    return false;
}
bool ParkUntil(std::coroutine_handle<> frame, std::function<bool()> ready) {
    if (auto* s = Scheduler::Running()) return s->ParkUntil(frame, std::move(ready));
    WarnNoTask();
    return false;
}
}  // namespace detail

bool TaskHandle::Running() const {
    Scheduler* s = scheduler_.Get();
    return s && id_ != 0 && s->IsRunning(id_);
}

void TaskHandle::Stop() {
    if (Scheduler* s = scheduler_.Get()) s->Stop(id_);
}

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    // Handles and hosts see the scheduler gone from here on.
    EndLife();
    while (!records_.empty()) Destroy(records_.begin()->first);
}

Scheduler* Scheduler::Running() { return g_running; }

TaskHandle Scheduler::Start(Task<> task, TaskHost* host) {
    auto frame = task.Release();
    if (!frame) {
        platform::Log::Warning("Frame task: an empty task was started; nothing runs");
        return {};
    }
    auto record = std::make_unique<Record>();
    record->id = ++nextId_;
    record->host = host;
    record->root = frame;
    record->resumeAt = frame;
    if (host) ++host->tasks_;
    nextFrame_.push_back({record->id, record->parkSeq});
    const uint64_t id = record->id;
    records_.emplace(id, std::move(record));
    return TaskHandle(Handle<Scheduler>(this), id);
}

Scheduler::Record* Scheduler::Find(uint64_t id) {
    auto it = records_.find(id);
    return it == records_.end() ? nullptr : it->second.get();
}

bool Scheduler::IsRunning(uint64_t id) const {
    auto it = records_.find(id);
    return it != records_.end() && !it->second->stopRequested;
}

void Scheduler::Stop(uint64_t id) {
    Record* r = Find(id);
    if (!r) return;
    // A frame that is executing cannot be destroyed under itself; it ends at its next
    // suspension instead.
    if (r->running) {
        r->stopRequested = true;
        return;
    }
    Destroy(id);
}

void Scheduler::StopAll(TaskHost* host) {
    if (!host || host->tasks_ == 0) return;
    std::vector<uint64_t> ids;
    for (auto& [id, r] : records_)
        if (r->host == host) ids.push_back(id);
    for (uint64_t id : ids) {
        Record* r = Find(id);
        if (!r) continue;
        if (r->running) {
            // The host is going away: forget it now so the late end does not touch it.
            r->stopRequested = true;
            r->host = nullptr;
            --host->tasks_;
        } else {
            Destroy(id);
        }
    }
}

void Scheduler::Destroy(uint64_t id) {
    auto it = records_.find(id);
    if (it == records_.end()) return;
    std::unique_ptr<Record> r = std::move(it->second);
    records_.erase(it);
    if (r->host) --r->host->tasks_;
    // The frame's locals are destroyed here; they may stop or start other tasks, which
    // finds the table already consistent.
    r->root.destroy();
}

void Scheduler::Resume(Parked who) {
    Record* r = Find(who.id);
    if (!r || r->parkSeq != who.seq || r->running || r->stopRequested) return;
    ++r->parkSeq;
    r->ready = nullptr;
    Scheduler* prevScheduler = g_running;
    Record* prevRecord = current_;
    g_running = this;
    current_ = r;
    r->running = true;
    r->resumeAt.resume();
    r->running = false;
    current_ = prevRecord;
    g_running = prevScheduler;
    if (r->stopRequested || r->root.done()) Destroy(who.id);
}

void Scheduler::Tick(double now) {
    now_ = now;
    // Everything a task parks while this pass runs waits for the next frame: conditions
    // are taken before anything resumes, new timers lie after now.
    std::vector<Parked> ready = std::move(nextFrame_);
    nextFrame_.clear();
    std::vector<Parked> waiting = std::move(conditions_);
    conditions_.clear();

    for (const Parked& p : ready) Resume(p);

    std::vector<Parked> due;
    while (!timers_.empty() && timers_.top().wake <= now + kTimeEpsilon) {
        due.push_back(timers_.top().who);
        timers_.pop();
    }
    for (const Parked& p : due) Resume(p);

    for (const Parked& p : waiting) {
        Record* r = Find(p.id);
        if (!r || r->parkSeq != p.seq) continue;
        if (r->ready && r->ready()) {
            Resume(p);
        } else {
            conditions_.push_back(p);
        }
    }
}

void Scheduler::RunEndOfFrame() {
    std::vector<Parked> waiting = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (const Parked& p : waiting) Resume(p);
}

bool Scheduler::ParkTimer(std::coroutine_handle<> frame, double seconds) {
    if (!current_) return false;
    current_->resumeAt = frame;
    const Parked who{current_->id, current_->parkSeq};
    // Zero, negative or not-a-number waits all mean "the next frame".
    if (!(seconds > 0)) {
        nextFrame_.push_back(who);
    } else {
        timers_.push({now_ + seconds, ++timerOrder_, who});
    }
    return true;
}

bool Scheduler::ParkEndOfFrame(std::coroutine_handle<> frame) {
    if (!current_) return false;
    current_->resumeAt = frame;
    endOfFrame_.push_back({current_->id, current_->parkSeq});
    return true;
}

bool Scheduler::ParkUntil(std::coroutine_handle<> frame, std::function<bool()> ready) {
    if (!current_) return false;
    current_->resumeAt = frame;
    current_->ready = std::move(ready);
    conditions_.push_back({current_->id, current_->parkSeq});
    return true;
}

}  // namespace engine
