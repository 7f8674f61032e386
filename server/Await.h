#pragma once
// Waits on this thread for an asynchronous operation that answers through a completion,
// for callers (tests, tools, the few blocking entries) that have nothing else to do.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace server {

// Starts the operation with a completion and returns what the completion got.
template <class T>
T Await(const std::function<void(std::function<void(T)>)>& start) {
    struct Wait {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<T> value;
    };
    // Shared: the completing thread may still be in the completion when this one has woken.
    auto wait = std::make_shared<Wait>();
    start([wait](T value) {
        std::lock_guard lock(wait->mutex);
        wait->value = std::move(value);
        wait->ready.notify_one();
    });
    std::unique_lock lock(wait->mutex);
    wait->ready.wait(lock, [&] { return wait->value.has_value(); });
    return std::move(*wait->value);
}

}  // namespace server
