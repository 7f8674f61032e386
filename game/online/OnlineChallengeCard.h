#pragma once
// A player's card during an online match: the name and picture, and the live counts of
// right and wrong answers. The intro cards use the name and picture only.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"

class OnlineChallengeCard : public engine::Component {
public:
    engine::Handle<engine::ui::Text> WrongText;
    engine::Handle<engine::ui::Text> SuccessText;
    engine::Handle<engine::ui::Text> PlayerName;
    engine::Handle<engine::ui::Image> Picture;
    // The name's first letter, under the picture: what shows while there is none.
    engine::Handle<engine::ui::Text> Initial;

    // The name as given (the text widget shapes Arabic itself) and the picture from its
    // address; a player without one shows the game's avatar.
    void SetPlayer(const std::string& name, const std::string& avatarUrl);
    void SetName(const std::string& name);
    void SetPicture(const engine::ui::Picture& picture);
    void ClearPicture();
    void SetCounts(int32_t wrong, int32_t success);
};
