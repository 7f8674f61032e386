#pragma once
// Input the front end feeds in (the back key, a hardware keyboard's keys). Events are
// queued and delivered at the start of the next frame, on the main thread, so handlers
// run inside the loop like everything else.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/Event.h"

namespace engine {

enum class Key {
    Unknown,
    Character,  // a key that typed text (the text is in KeyEvent::text)
    Enter,
    Backspace,
    Delete,
    Escape,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    LeftShift,
    Letter,     // a letter key pressed or released (its lower-case letter is in KeyEvent::text)
};

struct KeyEvent {
    Key key = Key::Unknown;
    bool down = true;
    std::string text;  // UTF-8 text the key typed, if any
};

class Input {
public:
    void PressBack() { queue_.push_back({true, {}}); }
    void FeedKey(KeyEvent key) { queue_.push_back({false, std::move(key)}); }
    std::size_t Queued() const { return queue_.size(); }

    Event<> OnBack;
    Event<const KeyEvent&> OnKey;

    // Called by the frame: delivers what arrived since the last frame, in order.
    void Dispatch() {
        if (queue_.empty()) return;
        auto items = std::move(queue_);
        queue_.clear();
        for (auto& item : items) {
            if (item.back) OnBack();
            else OnKey(item.key);
        }
    }

private:
    struct Item {
        bool back;
        KeyEvent key;
    };
    std::vector<Item> queue_;
};

}  // namespace engine
