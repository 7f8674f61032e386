#pragma once
// A named lock that opens once and stays open ("gate.<name>", synchronised). Each kind
// watches one condition and opens itself when it holds; Open() opens by hand.
#include <string>

#include "engine/Event.h"
#include "modules/levelup/LevelUpEvents.h"
#include "modules/storage/BoolStorageItem.h"

namespace Tovaro::LevelUp {

class Gate {
public:
    explicit Gate(std::string _Name);
    virtual ~Gate() = default;
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    std::string Name;
    Storage::BoolStorageItem StorageItem;
    // Hears only this gate, after the store-wide listeners.
    GateOpen OnGateOpened;

    virtual std::string ToString() const { return Name; }
    virtual bool IsOpen();
    virtual bool CanOpen();
    // Whether the watched condition holds now; plain gates answer IsOpen().
    virtual bool IsReadyToOpen();
    virtual void SubscribeToEvents() = 0;
    virtual void UnsubscribeFromEvents() = 0;

    const std::string& GetName() const { return Name; }
    // Opens when CanOpen(), whether or not the condition holds.
    void Open();
    // Opens unconditionally; an open gate only drops its watcher.
    void ForceOpen();

protected:
    // The last step of every kind's constructor: an open gate watches nothing.
    void SubscribeUnlessOpen();

private:
    // A cloud load may close an open gate again; its watcher then comes back.
    engine::ScopedConnection loaded_;
};

}  // namespace Tovaro::LevelUp
