#pragma once
// The outcome of a storage call: its value, or the storage failure that prevented it.
// Storage code throws nothing; callers turn a failure into a "server_error" reply.
#include <functional>
#include <string>
#include <utility>
#include <variant>

namespace server {

struct StoreError {
    std::string message;
};

struct Done {};

template <class T>
class Expected {
public:
    Expected(T value) : v_(std::move(value)) {}  // NOLINT: implicit by design
    Expected(StoreError error) : v_(std::move(error)) {}  // NOLINT

    bool Ok() const { return v_.index() == 0; }
    explicit operator bool() const { return Ok(); }
    T& Value() { return std::get<0>(v_); }
    const T& Value() const { return std::get<0>(v_); }
    T& operator*() { return Value(); }
    const T& operator*() const { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    const std::string& Error() const { return std::get<1>(v_).message; }

private:
    std::variant<T, StoreError> v_;
};

// Where an asynchronous storage call delivers what its blocking form returns: on the
// caller's thread before the call returns, or later on a storage thread. Whoever waits
// for it must not hold up that thread (post the result to its own loop).
template <class T>
using Completion = std::function<void(Expected<T>)>;

}  // namespace server
