/*
 * Keeps a container's scores and missions as plain pointers to objects owned elsewhere, and
 * registers it by name with LevelUpManager for its lifetime. Completion saves the scores first, so
 * listeners hear of it afterwards.
 */
#include "modules/levelup/Container.h"

#include <utility>

#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/Score.h"

namespace Tovaro::LevelUp {

Container::Container(std::string _Name, LevelUp::Gate* gate) : Name(std::move(_Name)), Gate(gate) {
    // Reads the member Name, because the parameter was already moved from.
    LevelUpManager::AddContainer(Name, *this);
}

Container::~Container() { LevelUpManager::ForgetContainer(Name, *this); }

Container& Container::AddScore(LevelUp::Score& score) {
    Scores.push_back(&score);
    return *this;
}

Container& Container::AddMission(LevelUp::Mission& mission) {
    Missions.push_back(&mission);
    return *this;
}

void Container::SetCompleted(bool isCompleted) {
    if (isCompleted) {
        // A copy: a score's record listeners may add scores to this container.
        const auto scores = Scores;
        for (LevelUp::Score* score : scores) score->Save();
    }
    LevelUpEvents::TriggerOnContainerCompleted(*this, isCompleted);
    OnContainerCompleted.Invoke(*this, isCompleted);
}

}  // namespace Tovaro::LevelUp
