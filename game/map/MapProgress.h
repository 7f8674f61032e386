#pragma once
// Where the player stands on the map, for the whole run. The position is not a record
// of its own: it is read from the economy (the owned and equipped castle and node, and
// each castle's beat status) and moved by giving and equipping those items, so it
// persists and travels with the cloud save. The map, the castle challenge and the online
// match all advance it through this one service, kept by the engine.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "game/map/CastleInfo.h"

class CastleUpgradeVG;
class CastleChallengeManager;
class MapUIScript;

namespace engine {
class Engine;
}
namespace Tovaro::Store {
class Category;
class InventoryItem;
class PurchaseableVirtualItem;
class UpgradeVG;
}  // namespace Tovaro::Store

class MapProgress : public engine::Trackable {
public:
    static constexpr int CastlesCount = 15;
    static constexpr int NodesPerCastle = 10;

    // The running engine's map progress (made on first use), or null without an engine.
    static MapProgress* Current();
    static MapProgress& Of(engine::Engine& engine);

    // The position as last computed.
    CastleUpgradeVG* CurrentCastle = nullptr;
    Tovaro::Store::UpgradeVG* CurrentCastleNode = nullptr;
    // Flags of the numbering pass: the walk has gone past the player's position.
    bool ReachedToEquipedNode = false;
    bool ReachedToChallengingCastle = false;
    // Running node number of the numbering pass.
    int NodesOrder = 1;
    // The map's developer shortcuts (MapDeveloperKeys), from the command line; off unless asked for.
    bool DeveloperKeys = false;

    // The map view of the map scene while it exists; it hears of every equipped node.
    engine::Handle<MapUIScript> MapView;
    // The castle challenge's controller while its scene exists (no gold dialog there).
    engine::Handle<CastleChallengeManager> CastleChallenge;

    // The 15 castle records, read once for the run (empty, with an error logged, when
    // the file is missing or broken). A record keeps its address for the whole run.
    const std::vector<CastleInfo>& Castles();
    const CastleInfo* CastleInfoOf(int order);

    static Tovaro::Store::Category* CastlesCategory();
    static Tovaro::Store::Category* CastlesNodesCategory();
    static CastleUpgradeVG* CastleOf(const Tovaro::Store::UpgradeVG& node);

    // Reads the position from the economy as the map does each time it opens: the
    // first castle and its first node for a fresh player, a stored node whose castle is
    // not the equipped one repaired by equipping the node's castle.
    void Derive();

    void MoveToNextNode();
    void MoveToNextCastle();
    void CastleIsBeated();
    void StateThatWeAreDone();

    // A node was equipped (node category event, while the map scene exists).
    void CastleNodeIsChanged(Tovaro::Store::PurchaseableVirtualItem& item, Tovaro::Store::PurchaseableVirtualItem* parent);
    // Follows every equipped node while on is true.
    void FollowEquippedNodes(bool on);

private:
    void ArmNodeReport();
    void GotGoldsBecausePassedCastle(int32_t amount);

    std::vector<CastleInfo> castles_;
    bool castlesRead_ = false;
    engine::Connection nodeReport_;
    engine::Connection goldReport_;
    engine::Connection follow_;
};
