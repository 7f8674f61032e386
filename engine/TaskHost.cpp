/*
 * Links a host to its scheduler through a handle, checked before each use because the scheduler
 * may go first.
 */
#include "engine/TaskHost.h"

#include "engine/Scheduler.h"
#include "platform/Log.h"

namespace engine {

TaskHost::TaskHost(Scheduler& scheduler) { AttachScheduler(scheduler); }

// Scheduler records point back to this host, so they must be destroyed or detached first.
TaskHost::~TaskHost() { StopAllTasks(); }

void TaskHost::AttachScheduler(Scheduler& scheduler) { scheduler_ = Handle<Scheduler>(scheduler); }

TaskHandle TaskHost::StartTask(Task<> task) {
    Scheduler* s = scheduler_.Get();
    if (!s) {
        platform::Log::Warning("Frame task: the host has no running engine; the task is dropped");
        return {};
    }
    return s->Start(std::move(task), this);
}

void TaskHost::StopTask(TaskHandle& task) { task.Stop(); }

void TaskHost::StopAllTasks() {
    if (tasks_ == 0) return;
    // An ending scheduler destroys the remaining frames itself.
    if (Scheduler* s = scheduler_.Get()) s->StopAll(this);
}

}  // namespace engine
