/*
 * Stores a castle's challenge status, saving each change at once; neither setter looks at the
 * status held before.
 */
#include "game/map/CastleUpgradeVG.h"

CastleUpgradeVG::CastleUpgradeVG(std::string name, bool multipleInstances)
    : UpgradeVG(name, multipleInstances), BeatStatus(name + ".beat") {}

void CastleUpgradeVG::SetAsCurrentlyChallenging() {
    BeatStatus.Set(1);
    BeatStatus.Save();
}

void CastleUpgradeVG::SetAsBeated() {
    BeatStatus.Set(2);
    BeatStatus.Save();
}
