#pragma once
// A castle of the map: an upgrade in the chain of castles, with its challenge status
// stored under "<castle>.beat" (0 not yet due, 1 challenge due, 2 beaten).
#include <string>

#include "modules/storage/IntStorageItem.h"
#include "modules/store/UpgradeVG.h"

class CastleUpgradeVG : public Tovaro::Store::UpgradeVG {
public:
    CastleUpgradeVG(std::string name, bool multipleInstances);

    Tovaro::Storage::IntStorageItem BeatStatus;

    bool DidBeat() { return BeatStatus.Get() == 2; }
    bool IsCurrentlyChallenging() { return BeatStatus.Get() == 1; }
    void SetAsCurrentlyChallenging();
    void SetAsBeated();
};
