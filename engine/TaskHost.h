#pragma once
// Anything that owns frame tasks: a component, or a plain object that modules run their
// tasks on. The host's destruction stops its tasks and destroys their frames.
#include <cstddef>

#include "engine/Handle.h"
#include "engine/Task.h"

namespace engine {

class Scheduler;

class TaskHost {
public:
    TaskHost() = default;  // components get their scheduler when attached to an object
    explicit TaskHost(Scheduler& scheduler);
    TaskHost(const TaskHost&) = delete;
    TaskHost& operator=(const TaskHost&) = delete;
    virtual ~TaskHost();

    // Hands the task to the scheduler; its body starts at the next task pass of the loop.
    // Without a scheduler the task is dropped with a warning and the handle is empty.
    TaskHandle StartTask(Task<> task);
    void StopTask(TaskHandle& task);
    void StopAllTasks();
    // Tasks of this host still running.
    std::size_t TaskCount() const { return tasks_; }

protected:
    void AttachScheduler(Scheduler& scheduler);

private:
    friend class Scheduler;
    Handle<Scheduler> scheduler_;
    std::size_t tasks_ = 0;
};

}  // namespace engine
