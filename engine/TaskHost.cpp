#include "engine/TaskHost.h"

#include "engine/Scheduler.h"
#include "platform/Log.h"

namespace engine {

TaskHost::TaskHost(Scheduler& scheduler) { AttachScheduler(scheduler); }

TaskHost::~TaskHost() { StopAllTasks(); }

void TaskHost::AttachScheduler(Scheduler& scheduler) { scheduler_ = scheduler.WeakSelf(); }

TaskHandle TaskHost::StartTask(Task<> task) {
    auto s = scheduler_.lock();
    if (!s) {
        platform::Log::Warning("Frame task: the host has no running engine; the task is dropped");
        return {};
    }
    return (*s)->Start(std::move(task), this);
}

void TaskHost::StopTask(TaskHandle& task) { task.Stop(); }

void TaskHost::StopAllTasks() {
    if (tasks_ == 0) return;
    if (auto s = scheduler_.lock()) (*s)->StopAll(this);
}

}  // namespace engine
