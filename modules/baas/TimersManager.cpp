#include "modules/baas/TimersManager.h"

#include <algorithm>

namespace Tovaro {

namespace {
// Never destroyed, so a timer held by a static that outlives it still unregisters at exit.
std::vector<Timer*>& List() {
    static auto* timers = new std::vector<Timer*>();
    return *timers;
}
}  // namespace

const std::vector<Timer*>& TimersManager::Timers() { return List(); }

void TimersManager::AddTimer(Timer& timer) { List().push_back(&timer); }

void TimersManager::RemoveTimer(Timer& timer) { std::erase(List(), &timer); }

}  // namespace Tovaro
