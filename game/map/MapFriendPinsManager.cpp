/*
 * Shows where the player's friends stand on the map. GetFriendsLocations asks the social layer for
 * friends, then the backend for their nodes, and PreviewPinsOnMap places a pin for each friend
 * whose node is found. The answer is kept in PlayersData, so a visit within CacheSeconds skips
 * both requests. GetPinObject limits the pins on a node and counts the rest in a badge.
 */
#include "game/map/MapFriendPinsManager.h"

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Style.h"
#include "game/map/MapNode.h"
#include "game/map/MapProgress.h"
#include "game/map/MapUIScript.h"
#include "game/shell/GameManagerScript.h"
#include "game/ui/Widgets.h"
#include "modules/baas/API.h"
#include "modules/social/SocialsManager.h"
#include "platform/Log.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;
using Tovaro::Social::PlatformType;
using Tovaro::Social::SocialsManager;

namespace {

constexpr ui::Vec2 kPinSize{44, 44};
constexpr ui::Color kPinRing{255, 255, 255, 255};
constexpr ui::Color kBadge{214, 64, 64, 255};

// The engine is looked up after the wait, not before, since it may be gone by then.
engine::Task<> PreviewAfter(double seconds) {
    co_await engine::Wait(seconds);
    if (auto* engine = engine::Engine::Current()) MapFriendPinsManager::Of(*engine).PreviewPinsOnMap();
}

// The component marks a node that already has its badge, so the badge is built once. It starts
// inactive and is shown by GetPinObject with the first hidden pin.
MapNodeFriends& FriendsOn(MapNode& node) {
    if (auto* found = node.GetComponent<MapNodeFriends>()) return *found;
    auto& friends = node.Owner().AddComponent<MapNodeFriends>();
    // The "+N" badge at the node's upper right, over the pins.
    auto& badge = Widgets::Panel(node.Owner(), "TooMuchFriendsObject", kBadge, 14);
    badge.GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {52, 28}, {62, 88});
    badge.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& text = Widgets::Label(badge, "TooMuchFriendsObjectText", "", style::kFontSmall - 2, style::kText);
    text.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    text.Owner().GetComponent<ui::RectTransform>()->Stretch();
    badge.SetActive(false);
    friends.TooMuchFriendsObject = badge.GetHandle();
    friends.TooMuchFriendsObjectText = engine::Handle<ui::Text>(&text);
    return friends;
}

// Children being destroyed are skipped, so they neither count towards the limit nor take a place
// in the row.
std::vector<MapFriendPin*> PinsUnder(engine::GameObject& node) {
    std::vector<MapFriendPin*> pins;
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        if (auto* pin = node.Child(i)->GetComponent<MapFriendPin>(); pin && !node.Child(i)->IsDestroying())
            pins.push_back(pin);
    return pins;
}

}  // namespace

MapFriendPinsManager& MapFriendPinsManager::Of(engine::Engine& engine) {
    return engine.GetServices().Get<MapFriendPinsManager>();
}

// Real time since startup, used to age the cached answer; 0 without an engine.
double MapFriendPinsManager::Now() {
    auto* engine = engine::Engine::Current();
    return engine ? engine->Time().realtimeSinceStartup : 0;
}

MapFriendPin& MapFriendPinsManager::FriendPinObject(engine::GameObject& pin) {
    auto& script = pin.AddComponent<MapFriendPin>();
    auto& rect = *pin.GetComponent<ui::RectTransform>();
    // The pivot at the bottom centre makes the pin's position that of its foot, so its picture
    // rises from there.
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f}).SetPivot({0.5f, 0}).SetSizeDelta(kPinSize);
    script.Rect = engine::Handle<ui::RectTransform>(&rect);
    auto& ring = Widgets::Panel(pin, "Ring", kPinRing, kPinSize.x / 2);
    ring.GetComponent<ui::RectTransform>()->Stretch();
    // The pin's images ignore raycasts, so taps on them can reach the node.
    ring.GetComponent<ui::Image>()->SetRaycastTarget(false);
    // The pin's point, under the picture, towards the node.
    auto& tip = Widgets::Panel(pin, "Tip", kPinRing, 3);
    tip.GetComponent<ui::RectTransform>()->Place({0.5f, 0}, {8, 12}, {0, -8});
    tip.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& face = Widgets::Rect(ring, "Image");
    face.GetComponent<ui::RectTransform>()->Stretch(3, 3, 3, 3);
    auto& image = face.AddComponent<ui::Image>();
    // The face is inset by 3, so its corner radius is 22 - 3 = 19, which keeps it concentric with
    // the ring.
    image.SetPicture(Widgets::AvatarPicture()).SetCornerRadius(kPinSize.x / 2 - 3).SetRaycastTarget(false);
    script.Image = engine::Handle<ui::Image>(&image);
    return script;
}

void MapFriendPinsManager::GetFriendsLocations(engine::Component& mapController) {
    if (!SocialsManager::IsLoggedIn(PlatformType::Facebook)) return;
    if (PlayersData && Now() - PlayersDataLastUpdate < CacheSeconds) {
        // By then the map has numbered its nodes.
        mapController.StartTask(PreviewAfter(1));
        return;
    }
    // Handlers of an unanswered earlier request are dropped first, or one answer would be handled
    // twice. The new ones are connected before the request, so an immediate answer is not missed.
    RemoveHandlers();
    success_ = SocialsManager::OnGetFriendsSuccess.Add(
        [this](PlatformType type, const std::vector<Tovaro::Social::SocialProfile>& friends) {
            OnGetFriendsSuccess(type, friends);
        });
    failed_ = SocialsManager::OnGetFriendsFailed.Add(
        [this](PlatformType type, const std::string& message) { OnGetFriendsFailed(type, message); });
    SocialsManager::GetFriends(PlatformType::Facebook);
}

void MapFriendPinsManager::RemoveHandlers() {
    success_.Disconnect();
    failed_.Disconnect();
}

void MapFriendPinsManager::OnGetFriendsFailed(PlatformType, const std::string&) { RemoveHandlers(); }

void MapFriendPinsManager::OnGetFriendsSuccess(PlatformType, const std::vector<Tovaro::Social::SocialProfile>& friends) {
    RemoveHandlers();
    Tovaro::BaaS::GetFriendsPinsLocationsRequest request;
    request.SceneBased = true;
    request.Friends = friends;
    Tovaro::BaaS::API::GetFriendsPinsLocations(request, [this](const Tovaro::BaaS::GetFriendsPinsLocationsResult& result) {
        OnGetFriendsPinsLocations(result);
    });
}

void MapFriendPinsManager::OnGetFriendsPinsLocations(const Tovaro::BaaS::GetFriendsPinsLocationsResult& result) {
    // An error leaves the earlier data and its time untouched, so the next visit is judged by the
    // old age.
    if (result.isError) return;
    PlayersDataLastUpdate = Now();
    PlayersData = result.PlayersData;
    PreviewPinsOnMap();
}

void MapFriendPinsManager::PreviewPinsOnMap() {
    if (!PlayersData) return;
    MapProgress* progress = MapProgress::Current();
    MapUIScript* view = progress ? progress->MapView.Get() : nullptr;
    // Entries are taken by reference, so the default node is written into the cached data too.
    // Without a map view the loop still does that and logs, but places nothing.
    for (auto& entry : *PlayersData) {
        if (entry.Info.Id.empty() && entry.Info.BaseId.empty()) continue;  // no game data
        if (entry.Data.castle_node.empty()) entry.Data.castle_node = "node_1_1";
        platform::Log::Info("Friend {} (#{}), is at @{}", entry.Info.DisplayName, entry.Info.BaseId,
                            entry.Data.castle_node);
        if (!view) continue;
        auto found = view->MapNodesLU.find(entry.Data.castle_node);
        MapNode* node = found == view->MapNodesLU.end() ? nullptr : found->second.Get();
        if (!node) continue;
        // A null pin means the node is full; that friend's picture is then not requested.
        if (auto* pin = GetPinObject(*node))
            if (auto* game = GameManagerScript::Instance.Get()) game->FillImageSpriteFromURL(pin->Image, entry.Info.Avatar);
    }
}

MapFriendPin* MapFriendPinsManager::GetPinObject(MapNode& node) {
    auto pins = PinsUnder(node.Owner());
    if (pins.size() >= MaxPinsOnNode) {
        auto& friends = FriendsOn(node);
        ++friends.ExtraHiddenPins;
        if (auto* badge = friends.TooMuchFriendsObject.Get()) badge->SetActive(true);
        if (auto* text = friends.TooMuchFriendsObjectText.Get())
            text->SetText("+" + std::to_string(friends.ExtraHiddenPins));
        // The friend is now part of the number on the badge and gets no object.
        return nullptr;
    }
    auto& object = Widgets::Rect(node.Owner(), "FriendPin");
    MapFriendPin& pin = FriendPinObject(object);
    pins.push_back(&pin);
    const float n = static_cast<float>(pins.size());
    // The whole row is laid out again for each new pin, centred on x 25 with steps of 30: one pin
    // stands at 25, two at 10 and 40, three at -5, 25 and 55. Pins are 44 wide, so neighbours
    // overlap by 14.
    for (std::size_t i = 0; i < pins.size(); ++i)
        if (auto* rect = pins[i]->Rect.Get())
            rect->SetAnchoredPosition({25 - 15 * (n - 1) + 30 * static_cast<float>(i), 40}).SetLocalScale({1, 1});
    return &pin;
}
