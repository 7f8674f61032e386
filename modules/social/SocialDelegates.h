#pragma once
// The event types of the social facade and the picture of the screen a share reads.
#include <string>
#include <vector>

#include "engine/Event.h"
#include "modules/social/PlatformType.h"
#include "modules/social/SocialProfile.h"

namespace Tovaro::Social {

using SocialActionSuccessDelegate = engine::Event<PlatformType>;
using SocialActionFaileDelegate = engine::Event<PlatformType, const std::string&>;
using LoginSuccessDelegate = engine::Event<PlatformType, const SocialProfile&>;
using GetFriendsSuccessDelegate = engine::Event<PlatformType, const std::vector<SocialProfile>&>;
using AppRequestSuccessDelegate =
    engine::Event<PlatformType, const std::string&, const std::vector<std::string>&>;

// The drawn screen, 3 bytes (R, G, B) a pixel, rows from the top.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::string rgb;
};

}  // namespace Tovaro::Social
