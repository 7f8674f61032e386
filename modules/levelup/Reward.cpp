/*
 * Keeps a stored count of givings for the schedule to judge. A Give implementation asks CanGive
 * first and calls StoreAsGiven afterwards; under the default schedule a count of 1 refuses the
 * next.
 */
#include "modules/levelup/Reward.h"

#include <cstdint>
#include <utility>

#include "platform/Log.h"

namespace Tovaro::LevelUp {

Reward::Reward(std::string _Name) : Name(std::move(_Name)), StorageItem("reward." + Name) {}

bool Reward::CanGive() {
    const bool can = schedule_.Check(StorageItem.Get());
    if (!can) platform::Log::Warning("Reward `{}` can not be given", Name);
    return can;
}

bool Reward::IsGiven() { return StorageItem.Get() > 0; }

void Reward::StoreAsGiven() {
    platform::Log::Info("Reward `{}` is given", Name);
    const int32_t times = StorageItem.Get();
    StorageItem.Set(times < INT32_MAX ? times + 1 : times).Save();
}

}  // namespace Tovaro::LevelUp
