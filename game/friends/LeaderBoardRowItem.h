#pragma once
// One visible row of the leaderboard: the player's rank, picture, name and record. The
// list view reuses the widget for other rows as the player scrolls.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "modules/baas/SocialRecords.h"

class LeaderBoardRowItem : public engine::Component {
public:
    int Id = 0;
    bool IsInitialized = false;
    engine::Handle<engine::ui::Image> Image;
    engine::Handle<engine::ui::Text> Fullname;
    engine::Handle<engine::ui::Text> PersonalScoreText;
    engine::Handle<engine::ui::Text> OrderText;
    // The band behind the row, tinted for the player's own row.
    engine::Handle<engine::ui::Image> Band;
    // The round frame over the picture, drawn in the row's colour at MaskPixels.
    engine::Handle<engine::ui::Image> AvatarMask;
    int MaskPixels = 64;
    // Makes a fresh picture under the avatar's frame. A row shown for another player gets
    // a new one, so a picture still downloading for the player before lands nowhere.
    std::function<engine::ui::Image&(engine::GameObject& frame)> MakeImage;

    void Draw(const Tovaro::BaaS::LeaderBoardDataRow& row);

private:
    std::string avatarUrl_;  // the picture the row shows or is loading
    bool hasAvatar_ = false;
    bool ownRow_ = false;  // the frame is drawn in the own row's colour
};
