/*
 * Gives each map node its number, name and state during one walk along the path, and answers taps
 * according to that state. The walk must go in path order, because the first equipped node found
 * sets a flag shared through MapProgress, and the nodes after it count as not yet reached.
 */
#include "game/map/MapNode.h"

#include "engine/ui/RectTransform.h"
#include "game/map/MapArt.h"
#include "game/map/MapGroupPage.h"
#include "game/map/MapProgress.h"
#include "game/map/MapUIScript.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/DialogsUI.h"
#include "modules/store/Category.h"
#include "modules/store/UpgradeVG.h"

void MapNode::SetOrder(MapProgress& progress) {
    Order = progress.NodesOrder++;
    MapGroupPage* page = Page();
    GroupOrder = page ? page->GetNodeOrder() : 0;
    // The name is also the key of the node's item in the catalogue: the fourth node of page 2 is
    // node_2_4.
    name_ = "node_" + std::to_string(page ? page->Order : 0) + "_" + std::to_string(GroupOrder);
    current_ = false;
    if (progress.ReachedToEquipedNode) {
        // Past the player's position: without an item OnClick returns at once, so the node ignores
        // taps.
        PVI = nullptr;
    } else {
        auto* nodes = MapProgress::CastlesNodesCategory();
        PVI = nodes ? dynamic_cast<Tovaro::Store::UpgradeVG*>(nodes->GetItem(name_)) : nullptr;
        if (auto* face = Face.Get()) face->SetPicture(MapArt::NodePicture(true));
        if (PVI && PVI->IsEquiped()) {
            current_ = true;
            progress.ReachedToEquipedNode = true;
            ShowAttention(true);
            if (auto* view = progress.MapView.Get()) view->CurrentAttentionNode = engine::Handle<MapCastleAndNodeCommon>(this);
        }
        SetInteractable(true);
    }
    if (auto* view = progress.MapView.Get()) view->MapNodesLU[name_] = engine::Handle<MapNode>(this);
    if (auto* text = Text.Get()) text->SetText(std::to_string(Order));
}

void MapNode::OnClick() {
    if (!PVI) return;
    if (PVI->IsEquiped()) {
        SceneLoader::GoToOnlineChallange();
        return;
    }
    MapProgress* progress = MapProgress::Current();
    if (progress && progress->ReachedToEquipedNode)
        if (auto* dialogs = DialogsUI::Instance.Get()) dialogs->GetInfoDialog().SetText("لقد تم إتمام هذه المرحلة").Show();
}

float MapNode::AttentionY() const {
    auto* rect = Owner().GetComponent<engine::ui::RectTransform>();
    return rect ? rect->AnchoredPosition().y : 0;
}
