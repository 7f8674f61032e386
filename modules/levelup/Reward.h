#pragma once
// Something given to the player, at most as often as its schedule allows; how often it
// was given is kept under "reward.<name>" (synchronised).
#include <string>

#include "modules/levelup/Schedule.h"
#include "modules/storage/IntStorageItem.h"

namespace Tovaro::LevelUp {

class Reward {
public:
    explicit Reward(std::string _Name);
    virtual ~Reward() = default;
    Reward(const Reward&) = delete;
    Reward& operator=(const Reward&) = delete;

    std::string Name;
    Storage::IntStorageItem StorageItem;

    const LevelUp::Schedule& Schedule() const { return schedule_; }

    virtual std::string ToString() const { return Name; }
    virtual void Give() = 0;
    // Refusals are logged, so that a reward that quietly gives nothing can be traced.
    virtual bool CanGive();

    bool IsGiven();
    const std::string& GetName() const { return Name; }

protected:
    void StoreAsGiven();

private:
    LevelUp::Schedule schedule_ = LevelUp::Schedule::AnyTimeOnce();
};

}  // namespace Tovaro::LevelUp
