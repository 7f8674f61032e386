/*
 * Turns friend and challenge answers into the names used on the wire, and a list of friends into
 * one JSON array text.
 */
#include "modules/baas/SocialRecords.h"

#include "platform/Json.h"

namespace Tovaro::BaaS {

std::string_view FriendRequestTypeName(FriendRequestType type) {
    return type == FriendRequestType::reject ? "reject" : "accept";
}

std::string_view ChallengeRequestTypeName(ChallengeRequestType type) {
    switch (type) {
        case ChallengeRequestType::pending:
            return "pending";
        case ChallengeRequestType::accept:
            return "accept";
        case ChallengeRequestType::reject:
            return "reject";
        // This case and a value outside the enum share the return below the switch.
        case ChallengeRequestType::expired:
            break;
    }
    return "expired";
}

std::string GetFriendsPinsLocationsRequest::FriendsJsonText() const {
    platform::Json list = platform::Json::array();
    for (const auto& f : Friends) {
        platform::Json item = platform::Json::object();
        // A friend without an avatar is sent with an empty text, so the key is present in each
        // item.
        item["Avatar"] = f.Avatar.value_or("");
        item["ProfileId"] = f.ProfileId;
        list.push_back(std::move(item));
    }
    return platform::WriteJson(list);
}

}  // namespace Tovaro::BaaS
