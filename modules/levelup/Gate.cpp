/*
 * Stores whether a gate is open and announces its opening once, while derived gates supply the
 * watching. A shut gate is watched again after each successful load.
 */
#include "modules/levelup/Gate.h"

#include <utility>

#include "modules/storage/Synchronizer.h"

namespace Tovaro::LevelUp {

Gate::Gate(std::string _Name) : Name(std::move(_Name)), StorageItem("gate." + Name) {
    loaded_ = Storage::Synchronizer::OnLoadSuccess.Add([this](int32_t) {
        if (!IsOpen()) SubscribeToEvents();
    });
}

// An absent key reads false, so the cached value alone answers "stored and true".
bool Gate::IsOpen() { return StorageItem.Get(); }

bool Gate::CanOpen() { return !IsOpen(); }

bool Gate::IsReadyToOpen() { return IsOpen(); }

void Gate::Open() {
    if (CanOpen()) ForceOpen();
}

void Gate::ForceOpen() {
    UnsubscribeFromEvents();
    if (IsOpen()) return;
    // Saved before the events, so listeners already find the gate open and a nested ForceOpen
    // returns early.
    StorageItem.Set(true).Save();
    LevelUpEvents::TriggerOnGateOpened(*this);
    OnGateOpened.Invoke(*this);
}

void Gate::SubscribeUnlessOpen() {
    if (!IsOpen()) SubscribeToEvents();
}

}  // namespace Tovaro::LevelUp
