#pragma once
// The cloud save's state for one run: the synchroniser's four events, the storage
// module's "all keys deleted" event and the save under way. A service of the running
// engine (engine/RunServices.h), so it goes with the engine and a fresh engine starts
// with no save in flight and no listener.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "modules/baas/Error.h"

namespace Tovaro::Storage {

class Synchronizer;

using SaveSuccess = engine::Event<int32_t>;        // the version the keeper now holds
using SaveError = engine::Event<BaaS::Error>;
using LoadSuccess = engine::Event<int32_t>;        // the version of the loaded data
using LoadError = engine::Event<BaaS::Error>;

// The save under way: what it sent, and which keys were saved again since (those must
// stay in their stacks, their new values have not been sent). One save is in flight at a
// time; a save asked for meanwhile is sent when it ends. A save whose reply never came
// (no connection, the server failed) stays, and the next save sends it again as it was,
// with its key: the server may have kept it, and then answers it as before. Memory only:
// after a restart the reply can no longer arrive and the stacks are sent whole again (the
// server then refuses the version, and the conflict merge settles it).
struct PendingSave {
    std::array<std::vector<std::string>, 4> sent;
    std::array<std::set<std::string, std::less<>>, 4> savedAgain;
    std::string payload;
    std::string key;
    bool inFlight = false;
    bool askedAgain = false;
};

struct CloudSaveState {
    SaveSuccess OnSaveSuccess;
    SaveError OnSaveError;
    LoadSuccess OnLoadSuccess;
    LoadError OnLoadError;
    engine::Event<> OnAllKeysDeleted;

    std::optional<PendingSave> pending;
    // The keeper the pending save went to.
    Synchronizer* keeper = nullptr;
    // Conflicts settled by a merge in a row.
    int conflictMerges = 0;
    engine::Connection success;
    engine::Connection error;

    // The running engine's; made on first use.
    static CloudSaveState& Get();
    // None when no engine runs or nothing asked for it yet: then no save is under way and
    // no one listens, so storage used on its own leaves it alone.
    static CloudSaveState* IfAny();
};

}  // namespace Tovaro::Storage
