/*
 * Ties a gate to a stored completion count and a list of rewards. However the gate opens, the
 * count rises and the rewards are given only if the mission's listener is connected at that
 * moment. A derived constructor must call SetGate before anything that uses the gate.
 */
#include "modules/levelup/Mission.h"

#include <cstdint>
#include <utility>

#include "modules/levelup/Gate.h"
#include "modules/levelup/Reward.h"
#include "platform/Log.h"

namespace Tovaro::LevelUp {

// Name is declared before StorageItem, so the key is built from the member, not from the
// moved-from parameter.
Mission::Mission(std::string _Name, std::vector<Reward*> _Rewards, bool _IsPrimary)
    : Name(std::move(_Name)), StorageItem("mission." + Name), rewards_(std::move(_Rewards)), isPrimary_(_IsPrimary) {
    // Nulls are dropped once here, so OnGateOpened can call each entry without a test.
    std::erase(rewards_, nullptr);
}

Mission::~Mission() = default;

void Mission::SetGate(std::unique_ptr<LevelUp::Gate> gate) { gate_ = std::move(gate); }

bool Mission::IsAvailable() { return schedule_.Check(StorageItem.Get()); }

bool Mission::IsCompleted() { return StorageItem.Get() > 0; }

void Mission::Complete() {
    if (!IsAvailable()) {
        platform::Log::Warning("`{}` mission is not available", Name);
        return;
    }
    if (!gate_->IsOpen()) gate_->Open();
}

void Mission::ForceComplete() { gate_->ForceOpen(); }

void Mission::SubscribeToEvents() {
    isSubscribedToEvents_ = true;
    // The listener is connected before the gate starts to watch, so an opening that follows at
    // once is heard.
    listening_ = gate_->OnGateOpened.Add([this](LevelUp::Gate&) { OnGateOpened(); });
    // An open gate has nothing left to watch (and opening it again announces nothing).
    if (!gate_->IsOpen()) gate_->SubscribeToEvents();
}

void Mission::UnsubscribeFromEvents() {
    isSubscribedToEvents_ = false;
    listening_.Disconnect();
    gate_->UnsubscribeFromEvents();
}

void Mission::ParentLevelIsStarted(Level&) {}

void Mission::ParentLevelIsEnded(Level&) {}

bool Mission::IsReadyToComplete() { return gate_->IsReadyToOpen(); }

void Mission::OnGateOpened() {
    const int32_t times = StorageItem.Get();
    // The count stops at INT32_MAX instead of overflowing. It is saved before the rewards, so code
    // they set off already sees the mission as completed.
    StorageItem.Set(times < INT32_MAX ? times + 1 : times).Save();
    // A copy: a reward's currency listeners might touch the mission.
    const auto rewards = rewards_;
    for (Reward* reward : rewards) reward->Give();
}

}  // namespace Tovaro::LevelUp
