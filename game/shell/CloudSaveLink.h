#pragma once
// The player's status at the backend: every save and load goes through the run's
// synchroniser, the outcome of each save is logged, and a load ends with the loading
// indicator hidden and the header showing the loaded gold and castle.
#include <cstdint>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "modules/baas/Error.h"

class CloudSaveLink : public engine::Trackable {
public:
    CloudSaveLink();

    // Sends the stacks of pending changes of the current player.
    static void Save();
    // Shows the loading indicator and loads every storage item from the backend; the
    // first answer, success or error, ends the load's handlers.
    void Load();

    // The end of a load: the indicator goes, and after a success the header shows the
    // loaded gold and the castle of the loaded node.
    static void Loaded(int32_t Ver);
    static void LoadFailed(Tovaro::BaaS::Error error);

private:
    void EndLoad();

    engine::ScopedConnection loadSuccess_;
    engine::ScopedConnection loadError_;
};
