#pragma once
// The player's card in the header: display name, picture and the running number of
// the current map node.
#include <functional>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class HeaderProfileUI : public engine::Component {
public:
    engine::Handle<engine::ui::Text> Name;
    engine::Handle<engine::ui::Image> Image;
    engine::Handle<engine::ui::Text> CurrentCastle;

    // The number of the current node on the whole path (1 to 150). The game state sets
    // it when it is created; until then the castle number stays as it is.
    static inline std::function<int()> CurrentCastleNumber;

    void RefreshCurrentCastleNumber();
};
