#pragma once
// The map view: one tall scrolling picture of pages stacked from the bottom. It lays the
// groups out, runs the numbering pass that marks what the player has reached, and glides
// the view up to the widget that needs the player's attention.
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

class MapCastleAndNodeCommon;
class MapGroupUIScript;
class MapNode;

class MapUIScript : public engine::Component {
public:
    // How far below the widget the view's bottom edge stops, for a node and a castle.
    static constexpr float NodeMargin = 150;
    static constexpr float CastleMargin = 250;
    static constexpr float GlideRate = 1.6f;

    engine::Handle<engine::ui::ScrollView> ScrollRect;
    engine::Handle<engine::ui::RectTransform> ContentObject;
    std::vector<engine::Handle<MapGroupUIScript>> MapGroups;
    engine::Handle<MapCastleAndNodeCommon> CurrentAttentionNode;
    std::map<std::string, engine::Handle<MapNode>> MapNodesLU;

    float ContentHeight() const;
    // The attention widget, or the last castle once the whole path is beaten.
    MapCastleAndNodeCommon* FocusWidget() const;
    // Height from the map's bottom where the view's bottom edge goes to show the
    // attention widget; 0 or less when there is nothing to scroll to.
    float AttentionTarget() const;
    engine::Task<> ScrollToAttentionPosition();
    void HideAttention();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ScrollTo(float fromBottom);
};
