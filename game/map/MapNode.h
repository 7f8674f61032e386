#pragma once
// A node of the map's path: passed (the player won its match), the current one (with
// the attention effect; a tap starts the online match) or locked.
#include <string>

#include "engine/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/map/MapCastleAndNodeCommon.h"

class MapProgress;
namespace Tovaro::Store {
class UpgradeVG;
}

class MapNode : public MapCastleAndNodeCommon {
public:
    int Order = 0;       // on the whole path, 1..150
    int GroupOrder = 0;  // within its castle, 1..10
    engine::Handle<engine::ui::Text> Text;
    engine::Handle<engine::ui::Image> Face;
    Tovaro::Store::UpgradeVG* PVI = nullptr;

    const std::string& NodeName() const { return name_; }
    bool IsCurrent() const { return current_; }
    // The numbering pass reaches this node (after its page's castle).
    void SetOrder(MapProgress& progress);
    void OnClick() override;
    float AttentionY() const override;

private:
    std::string name_;
    bool current_ = false;
};
