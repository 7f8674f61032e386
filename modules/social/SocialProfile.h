#pragma once
// A user as the social network describes them.
#include <optional>
#include <string>

namespace Tovaro::Social {

struct SocialProfile {
    std::string ProfileId;
    std::string DisplayName;
    std::optional<std::string> Avatar;  // the picture's URL; none when the network gave none
};

}  // namespace Tovaro::Social
