#pragma once
// Friends on the map: for a player logged in to the social network, a small pin with each
// friend's picture above the node the friend stands on, at most three pins on a node and
// a "+N" badge for the rest. The friends' positions are kept for 50 seconds of real time,
// so a map reopened meanwhile shows them again without asking. One per run (a service of
// the engine), so the kept positions outlive the map scene.
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "modules/baas/SocialRecords.h"
#include "modules/social/PlatformType.h"
#include "modules/social/SocialProfile.h"

namespace engine {
class Engine;
}
class MapNode;

// One pin: the friend's picture in a round frame.
class MapFriendPin : public engine::Component {
public:
    engine::Handle<engine::ui::Image> Image;
    engine::Handle<engine::ui::RectTransform> Rect;
};

// The friends on one node that got no pin, and the badge that counts them.
class MapNodeFriends : public engine::Component {
public:
    int ExtraHiddenPins = 0;
    engine::Handle<engine::GameObject> TooMuchFriendsObject;
    engine::Handle<engine::ui::Text> TooMuchFriendsObjectText;
};

class MapFriendPinsManager : public engine::Trackable {
public:
    // Seconds of real time the friends' positions are kept.
    static constexpr double CacheSeconds = 50;
    static constexpr int MaxPinsOnNode = 3;

    static MapFriendPinsManager& Of(engine::Engine& engine);

    std::optional<std::vector<Tovaro::BaaS::playerPinData>> PlayersData;
    double PlayersDataLastUpdate = 0;

    // The map scene's set-up: its controller hosts the waits.
    void GetFriendsLocations(engine::Component& mapController);
    void OnGetFriendsSuccess(Tovaro::Social::PlatformType type, const std::vector<Tovaro::Social::SocialProfile>& friends);
    void OnGetFriendsFailed(Tovaro::Social::PlatformType type, const std::string& message);
    void OnGetFriendsPinsLocations(const Tovaro::BaaS::GetFriendsPinsLocationsResult& result);
    void PreviewPinsOnMap();
    // A new pin on the node, or null once it has three (the badge counts the rest).
    MapFriendPin* GetPinObject(MapNode& node);

    // Makes the widgets of one pin under the given object (the map scene's pin template).
    static MapFriendPin& FriendPinObject(engine::GameObject& pin);

private:
    void RemoveHandlers();
    static double Now();

    engine::ScopedConnection success_;
    engine::ScopedConnection failed_;
};
