#pragma once
// Every server-backed timer constructed in this run, in construction order.
#include <vector>

namespace Tovaro {

class Timer;

class TimersManager {
public:
    TimersManager() = delete;

    static const std::vector<Timer*>& Timers();
    static void AddTimer(Timer& timer);
    // Called by a timer's destructor; timers normally live for the whole run.
    static void RemoveTimer(Timer& timer);
};

}  // namespace Tovaro
