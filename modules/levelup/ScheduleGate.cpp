/*
 * CanOpen gives the schedule a count of 1 for an open gate and 0 for a closed one.
 */
#include "modules/levelup/ScheduleGate.h"

#include <utility>

namespace Tovaro::LevelUp {

ScheduleGate::ScheduleGate(std::string _Name, LevelUp::Schedule schedule)
    : Gate(std::move(_Name)), schedule_(std::move(schedule)) {
    SubscribeUnlessOpen();
}

bool ScheduleGate::CanOpen() { return schedule_.Check(IsOpen() ? 1 : 0); }

}  // namespace Tovaro::LevelUp
