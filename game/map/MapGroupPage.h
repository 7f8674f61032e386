#pragma once
// One page of the map, 1000 units high: a castle and the ten nodes before it.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"

class MapCastle;
class MapGroupUIScript;
class MapNode;
class MapProgress;

class MapGroupPage : public engine::Component {
public:
    static constexpr float Height = 1000;

    engine::Handle<engine::GameObject> Nodes;
    engine::Handle<MapCastle> Castle;
    engine::Handle<MapGroupUIScript> Group;
    int NodesOrders = 1;
    int Order = 0;
    std::vector<engine::Handle<MapNode>> MapNodes;

    // Numbers the page (and its castle) as the n-th of the map.
    void SetOrder(int n, MapProgress& progress);
    void SetNodesOrders(MapProgress& progress);
    int GetNodeOrder() { return NodesOrders++; }
    void SetMapGroup(MapGroupUIScript& group);

protected:
    void Awake() override;
};
