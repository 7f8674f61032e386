#pragma once
// A shared "this has finished" flag with a success bit: what a scene load hands back, and
// what a frame task can co_await (it resumes with the success bit).
#include <memory>

namespace engine {

class Completion {
public:
    Completion() = default;
    static Completion Make() {
        Completion c;
        c.state_ = std::make_shared<State>();
        return c;
    }
    static Completion Finished(bool ok) {
        Completion c = Make();
        c.Complete(ok);
        return c;
    }

    // An empty completion counts as finished and failed, so waiting on it never hangs.
    bool Done() const { return !state_ || state_->done; }
    bool Succeeded() const { return state_ && state_->done && state_->ok; }
    void Complete(bool ok = true) {
        if (!state_ || state_->done) return;
        state_->done = true;
        state_->ok = ok;
    }
    explicit operator bool() const { return state_ != nullptr; }

private:
    struct State {
        bool done = false;
        bool ok = false;
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
