#pragma once
// The player's card in the header: display name, picture and the running number of
// the current map node.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class HeaderProfileUI : public engine::Component {
public:
    engine::Handle<engine::ui::Text> Name;
    engine::Handle<engine::ui::Image> Image;
    engine::Handle<engine::ui::Text> CurrentCastle;

    // Shows the number of the current node on the whole path (1 to 150); the game
    // state tells it (CastleNode::RefreshHeader).
    void RefreshCurrentCastleNumber(int number);
};
