#pragma once
// Watches nothing: opened by hand, and only while its schedule allows.
#include <string>

#include "modules/levelup/Gate.h"
#include "modules/levelup/Schedule.h"

namespace Tovaro::LevelUp {

class ScheduleGate : public Gate {
public:
    ScheduleGate(std::string _Name, LevelUp::Schedule schedule);

    const LevelUp::Schedule& Schedule() const { return schedule_; }

    // An open gate counts as one activation.
    bool CanOpen() override;
    void SubscribeToEvents() override {}
    void UnsubscribeFromEvents() override {}

private:
    LevelUp::Schedule schedule_;
};

}  // namespace Tovaro::LevelUp
