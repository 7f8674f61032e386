#pragma once
// A task whose completion gives rewards: completed when its gate opens while the mission
// listens. How often it was completed is kept under "mission.<name>" (synchronised).
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "modules/levelup/Schedule.h"
#include "modules/storage/IntStorageItem.h"

namespace Tovaro::LevelUp {

class Gate;
class Level;
class Reward;

class Mission {
public:
    virtual ~Mission();
    Mission(const Mission&) = delete;
    Mission& operator=(const Mission&) = delete;

    std::string Name;
    Storage::IntStorageItem StorageItem;

    LevelUp::Gate& Gate() const { return *gate_; }
    const LevelUp::Schedule& Schedule() const { return schedule_; }
    const std::vector<Reward*>& Rewards() const { return rewards_; }
    bool IsSubscribedToEvents() const { return isSubscribedToEvents_; }
    // A primary mission must be ready for its level to end as completed.
    bool IsPrimary() const { return isPrimary_; }

    virtual std::string ToString() const { return Name; }
    virtual bool IsAvailable();
    virtual bool IsCompleted();
    // Opens the gate by hand (its condition is not checked) while the mission is available.
    virtual void Complete();
    virtual void SubscribeToEvents();
    virtual void UnsubscribeFromEvents();
    virtual void ParentLevelIsStarted(Level& level);
    virtual void ParentLevelIsEnded(Level& level);
    virtual bool IsReadyToComplete();

    void ForceComplete();
    const std::string& GetName() const { return Name; }

protected:
    Mission(std::string _Name, std::vector<Reward*> _Rewards, bool _IsPrimary = true);
    // Every kind makes its gate, named after the mission, in its constructor.
    void SetGate(std::unique_ptr<LevelUp::Gate> gate);

private:
    void OnGateOpened();

    LevelUp::Schedule schedule_ = LevelUp::Schedule::AnyTimeOnce();
    std::vector<Reward*> rewards_;
    bool isPrimary_;
    bool isSubscribedToEvents_ = false;
    std::unique_ptr<LevelUp::Gate> gate_;
    engine::ScopedConnection listening_;
};

}  // namespace Tovaro::LevelUp
