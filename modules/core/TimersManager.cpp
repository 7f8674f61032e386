/*
 * Keeps plain pointers to timers in the order they were added, without owning them; the list is
 * created on first use.
 */
#include "modules/core/TimersManager.h"

#include <algorithm>

namespace Tovaro {

namespace {
std::vector<Timer*>& List() {
    static std::vector<Timer*> timers;
    return timers;
}
}  // namespace

const std::vector<Timer*>& TimersManager::Timers() { return List(); }

void TimersManager::AddTimer(Timer& timer) { List().push_back(&timer); }

void TimersManager::RemoveTimer(Timer& timer) { std::erase(List(), &timer); }

}  // namespace Tovaro
