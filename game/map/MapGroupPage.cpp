/*
 * Ties a map page to its castle and nodes and starts their numbering. SetOrder has to run before
 * SetNodesOrders, since each node reads the page's number and draws its own from the counter set
 * there.
 */
#include "game/map/MapGroupPage.h"

#include "game/map/MapCastle.h"
#include "game/map/MapGroupUIScript.h"
#include "game/map/MapNode.h"

void MapGroupPage::Awake() {
    if (auto* castle = Castle.Get()) castle->SetMapGroupPage(*this);
    MapNodes.clear();
    if (auto* nodes = Nodes.Get())
        for (std::size_t i = 0; i < nodes->ChildCount(); ++i)
            if (auto* node = nodes->Child(i)->GetComponent<MapNode>()) {
                node->SetMapGroupPage(*this);
                MapNodes.emplace_back(node);
            }
}

void MapGroupPage::SetOrder(int n, MapProgress& progress) {
    Order = n;
    // Reset here, so numbering again starts from 1.
    NodesOrders = 1;
    if (auto* castle = Castle.Get()) castle->SetOrder(n, progress);
}

void MapGroupPage::SetNodesOrders(MapProgress& progress) {
    for (auto& node : MapNodes)
        if (auto* n = node.Get()) n->SetOrder(progress);
}

void MapGroupPage::SetMapGroup(MapGroupUIScript& group) { Group = engine::Handle<MapGroupUIScript>(&group); }
