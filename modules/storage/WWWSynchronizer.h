#pragma once
// The save keeper the game uses: the backend's cloud save ("sync/save.php",
// "sync/load.php"). A save refused for its version arrives as OnSaveError(Conflict).
#include <string>

#include "modules/storage/Synchronizer.h"

namespace Tovaro::Storage {

class WWWSynchronizer : public Synchronizer {
public:
    // Sends the payload with the local data version and the save's key.
    void Save(std::string Value, std::string_view Key) override;
    void Load() override;
    void Fetch(Fetched done) override;
};

}  // namespace Tovaro::Storage
