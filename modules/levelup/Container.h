#pragma once
// A unit of play (a level, or a world of containers): optionally locked by a gate,
// carrying missions and scores; completing it saves its scores and announces it.
#include <string>
#include <vector>

#include "modules/levelup/LevelUpEvents.h"

namespace Tovaro::LevelUp {

class Gate;
class Mission;
class World;

class Container {
public:
    explicit Container(std::string _Name, LevelUp::Gate* gate = nullptr);
    virtual ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    std::string Name;
    // Hears only this container, after the store-wide listeners.
    ContainerComplete OnContainerCompleted;
    std::vector<LevelUp::Score*> Scores;
    std::vector<LevelUp::Mission*> Missions;
    // What must be open before the container can be played; none for a free one.
    LevelUp::Gate* Gate = nullptr;

    virtual std::string ToString() const { return Name; }
    // Completed: saves every score (new records are kept), then announces either way.
    virtual void SetCompleted(bool isCompleted);

    const std::string& GetName() const { return Name; }
    World* ParentWorld() const { return parentWorld_; }
    void SetParentWorld(World* parent) { parentWorld_ = parent; }
    Container& AddScore(LevelUp::Score& score);
    Container& AddMission(LevelUp::Mission& mission);

private:
    World* parentWorld_ = nullptr;
};

}  // namespace Tovaro::LevelUp
