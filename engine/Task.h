#pragma once
// Frame tasks: C++20 coroutines that the engine resumes on the main thread, inside the
// frame loop. A Task is move-only and lazy: nothing runs until the scheduler starts it
// (TaskHost::StartTask) or another task co_awaits it. Inside a task:
//   co_await Wait(seconds)        resume once that much scaled time has passed (0: next frame)
//   co_await EndOfFrame()         resume at the end of this frame, after every update
//   co_await WaitUntil(pred)      resume at the first frame pred() holds (checked each frame)
//   co_await transfer             an HTTP transfer (with engine/HttpAwait.h); resumes with its response
//   co_await completion           a scene load or any Completion; resumes with its success
//   co_await otherTask            runs a nested task to its end; resumes with its result
//   co_await taskHandle           waits until a separately started task has ended
// A lambda's captures live in the lambda object, not in the task's frame: a coroutine
// lambda must outlive its task, so prefer member or free functions taking parameters.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/Completion.h"
#include "engine/Handle.h"

namespace engine {

class Scheduler;
template <class T = void>
class Task;

// Refers to a task started on a host; stays safe to use after the task (or the whole
// scheduler) is gone.
class TaskHandle {
public:
    TaskHandle() = default;
    // True until the task has run to its end or been stopped.
    bool Running() const;
    // Stops the task and destroys its frame. A task stopping itself runs on to its next
    // co_await and ends there.
    void Stop();
    uint64_t Id() const { return id_; }
    explicit operator bool() const { return Running(); }

private:
    friend class Scheduler;
    TaskHandle(Handle<Scheduler> scheduler, uint64_t id) : scheduler_(std::move(scheduler)), id_(id) {}
    Handle<Scheduler> scheduler_;
    uint64_t id_ = 0;
};

struct WaitSeconds {
    double seconds = 0;
};
struct WaitEndOfFrame {};
struct WaitCondition {
    std::function<bool()> ready;
};

inline WaitSeconds Wait(double seconds) { return {seconds}; }
inline WaitSeconds NextFrame() { return {0}; }
inline WaitEndOfFrame EndOfFrame() { return {}; }
inline WaitCondition WaitUntil(std::function<bool()> ready) { return {std::move(ready)}; }
inline WaitCondition WaitWhile(std::function<bool()> busy) {
    return {[b = std::move(busy)] { return !b(); }};
}

// Other layers teach tasks to wait for their own kinds of work by specialising this with
// `static Awaiter Make(T)`, an awaiter that parks through detail::ParkUntil
// (engine/HttpAwait.h does it for HTTP transfers), so this header needs none of them.
template <class T>
struct Awaitable {};
template <class T>
concept AwaitableByTask = requires(T value) { Awaitable<T>::Make(std::move(value)); };

namespace detail {

// Park the innermost suspended frame of the task the scheduler is running right now.
// False when no task of a scheduler is running: the awaiting code then goes on at once.
bool ParkTimer(std::coroutine_handle<> frame, double seconds);
bool ParkEndOfFrame(std::coroutine_handle<> frame);
bool ParkUntil(std::coroutine_handle<> frame, std::function<bool()> ready);

struct TimerAwaiter {
    double seconds;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) { return ParkTimer(h, seconds); }
    void await_resume() const noexcept {}
};
struct EndOfFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) { return ParkEndOfFrame(h); }
    void await_resume() const noexcept {}
};
struct ConditionAwaiter {
    std::function<bool()> ready;
    bool await_ready() { return !ready || ready(); }
    bool await_suspend(std::coroutine_handle<> h) { return ParkUntil(h, ready); }
    void await_resume() const noexcept {}
};
struct CompletionAwaiter {
    Completion completion;
    bool await_ready() const { return completion.Done(); }
    bool await_suspend(std::coroutine_handle<> h) {
        return ParkUntil(h, [c = completion] { return c.Done(); });
    }
    bool await_resume() const { return completion.Succeeded(); }
};
struct TaskHandleAwaiter {
    TaskHandle task;
    bool await_ready() const { return !task.Running(); }
    bool await_suspend(std::coroutine_handle<> h) {
        return ParkUntil(h, [t = task] { return !t.Running(); });
    }
    void await_resume() const noexcept {}
};

struct PromiseBase {
    std::coroutine_handle<> continuation;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto next = h.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    // The project's code throws nothing; an escaped exception is a bug worth stopping on.
    void unhandled_exception() noexcept { std::terminate(); }

    // Every co_await of a task passes through one of these, so nothing can park a task
    // where the scheduler would never resume it.
    TimerAwaiter await_transform(WaitSeconds w) { return {w.seconds}; }
    EndOfFrameAwaiter await_transform(WaitEndOfFrame) { return {}; }
    ConditionAwaiter await_transform(WaitCondition c) { return {std::move(c.ready)}; }
    template <class A>
        requires AwaitableByTask<std::remove_cvref_t<A>>
    auto await_transform(A&& value) {
        return Awaitable<std::remove_cvref_t<A>>::Make(std::remove_cvref_t<A>(std::forward<A>(value)));
    }
    CompletionAwaiter await_transform(Completion c) { return {std::move(c)}; }
    TaskHandleAwaiter await_transform(TaskHandle t) { return {std::move(t)}; }
    template <class U>
    auto await_transform(Task<U>&& task) {
        return std::move(task).operator co_await();
    }
    template <class U>
    auto await_transform(Task<U>& task) {
        return std::move(task).operator co_await();
    }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    void return_value(T v) { value.emplace(std::move(v)); }
};
template <>
struct Promise<void> : PromiseBase {
    void return_void() noexcept {}
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::Promise<T> {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (frame_) frame_.destroy();
            frame_ = std::exchange(other.frame_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (frame_) frame_.destroy();
    }

    bool Valid() const { return static_cast<bool>(frame_); }
    bool Done() const { return !frame_ || frame_.done(); }

    // Awaiting runs the task inline (it starts now) and resumes the awaiting task when it
    // ends. The awaiter owns the frame from here on.
    auto operator co_await() && noexcept {
        struct Awaiter {
            Task task;
            bool await_ready() const noexcept { return task.Done(); }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
                task.frame_.promise().continuation = awaiting;
                return task.frame_;
            }
            T await_resume() {
                if constexpr (std::is_void_v<T>) {
                    return;
                } else {
                    if (task.frame_ && task.frame_.promise().value) return std::move(*task.frame_.promise().value);
                    if constexpr (std::is_default_constructible_v<T>) return T{};
                    else std::terminate();
                }
            }
        };
        return Awaiter{std::move(*this)};
    }

    // For the scheduler: takes over the frame.
    Handle Release() { return std::exchange(frame_, {}); }

private:
    explicit Task(Handle frame) : frame_(frame) {}
    Handle frame_;
};

}  // namespace engine
