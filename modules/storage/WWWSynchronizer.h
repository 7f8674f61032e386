#pragma once
// The save keeper the game uses: the backend's cloud save ("sync/save.php",
// "sync/load.php"). A save refused for its version arrives as OnSaveError(Conflict).
#include <string>

#include "modules/storage/Synchronizer.h"

namespace Tovaro::Storage {

class WWWSynchronizer : public Synchronizer {
public:
    // Sends the payload with the local data version.
    void Save(std::string Value) override;
    void Load() override;
};

}  // namespace Tovaro::Storage
