// Friends on the map: pins above the friends' nodes (three at most, then "+N"), the
// 50-second cache across visits, nothing without a social login, and the star field.
#include "FriendsFixture.h"

#include <cstdlib>

#include "game/map/MapFriendPinsManager.h"
#include "game/map/MapNode.h"
#include "game/map/MapProgress.h"
#include "game/map/MapUIScript.h"
#include "game/map/OnlineMapBlinkingStars.h"
#include "game/scenes/MapScene.h"

namespace {

using Tovaro::BaaS::playerPinData;

// Tests the friends' pins on the map and the stars that light up over it. Most pin tests hand the
// manager a made-up reply and read the pins back from the children of the map nodes, so no answer
// from the backend decides the result. The cache test logs in instead and counts the friend lists
// that arrive. A map must be open before a node is looked up, because nodes are found through the
// current map view.
class MapFriendPinsTest : public FriendsFixture {
protected:
    int friendLists = 0;  // answers of the social network's friend list
    engine::ScopedConnection listed;

    void SetUp() override {
        FriendsFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the engine is used.
        if (HasFatalFailure()) return;
        Engine().Scenes().RegisterScene(std::string(SceneLoader::Map), &MapScene::Build);
        // The handler captures this, so its connection is kept in a member of the fixture.
        listed = Tovaro::Social::SocialsManager::OnGetFriendsSuccess.Add(
            [this](Tovaro::Social::PlatformType, const std::vector<Tovaro::Social::SocialProfile>&) { ++friendLists; });
    }
    MapFriendPinsManager& Pins() { return MapFriendPinsManager::Of(Engine()); }
    MapNode& Node(const std::string& name) { return *MapProgress::Of(Engine()).MapView->MapNodesLU.at(name); }
    void OpenMap() {
        Enter(SceneLoader::Map);
        Run(0.5);
        ASSERT_TRUE(MapProgress::Of(Engine()).MapView);
    }
    static playerPinData At(const std::string& baseId, const std::string& node) {
        playerPinData d;
        d.Info.BaseId = baseId;
        d.Info.Id = baseId;
        d.Info.DisplayName = "friend " + baseId;
        d.Data.castle_node = node;
        return d;
    }
    static Tovaro::BaaS::GetFriendsPinsLocationsResult Reply(std::vector<playerPinData> data) {
        Tovaro::BaaS::GetFriendsPinsLocationsResult r;
        r.PlayersData = std::move(data);
        return r;
    }
    // Looks at direct children only and keeps their order, so comparing with a vector checks the
    // order of the pins too. A node without pins gives an empty vector.
    static std::vector<float> PinXs(MapNode& node) {
        std::vector<float> xs;
        for (std::size_t i = 0; i < node.Owner().ChildCount(); ++i)
            if (auto* pin = node.Owner().Child(i)->GetComponent<MapFriendPin>()) xs.push_back(pin->Rect->AnchoredPosition().x);
        return xs;
    }
};

TEST_F(MapFriendPinsTest, FiveFriendsOnANodeGetThreePinsAndAPlusTwoBadge) {
    OpenMap();
    Tovaro::Social::testing::LogLines info(platform::LogLevel::Info);
    // Five friends share one node, the sixth has no stored node and the seventh names a node the
    // map lacks.
    Pins().OnGetFriendsPinsLocations(Reply({At("1", "node_2_4"), At("2", "node_2_4"), At("3", "node_2_4"),
                                            At("4", "node_2_4"), At("5", "node_2_4"), At("6", ""),
                                            At("7", "node_99_1")}));
    // Pins stand 30 apart around 25: three at -5, 25 and 55, two at 10 and 40, one at 25.
    EXPECT_EQ(PinXs(Node("node_2_4")), (std::vector<float>{-5, 25, 55}));
    auto* friends = Node("node_2_4").GetComponent<MapNodeFriends>();
    ASSERT_TRUE(friends);
    EXPECT_EQ(friends->ExtraHiddenPins, 2);
    EXPECT_TRUE(friends->TooMuchFriendsObject->ActiveSelf());
    EXPECT_EQ(friends->TooMuchFriendsObjectText->Logical(), "+2");
    // The picture, to look at: $QILAA_SCREENSHOT_DIR when set, else the test's folder.
    const char* dir = std::getenv("QILAA_SCREENSHOT_DIR");
    auto& scroll = *MapProgress::Of(Engine()).MapView->ScrollRect;  // page 2 in sight
    // The position is a share of the scroll range, so the wanted offset of 1200 is divided by the
    // largest one.
    scroll.SetNormalizedPosition(1200 / scroll.MaxOffset());
    Run(0.5);
    fe->Step(1.0 / 60);
    EXPECT_TRUE(fe->SaveScreenshot((dir && *dir ? std::filesystem::path(dir) : Dir()) / "map-friend-pins.png").ok());
    // Without a stored node a friend stands at the start; an unknown node places nothing.
    EXPECT_EQ(PinXs(Node("node_1_1")), std::vector<float>{25});
    // Index 5 is friend 6: the start node is also written into the stored data, not just used for
    // placing.
    EXPECT_EQ(Pins().PlayersData->at(5).Data.castle_node, "node_1_1");
    EXPECT_TRUE(info.Has("Friend friend 4 (#4), is at @node_2_4"));
    EXPECT_TRUE(info.Has("Friend friend 7 (#7), is at @node_99_1"));
    for (const auto& [name, node] : MapProgress::Of(Engine()).MapView->MapNodesLU) {
        if (name == "node_2_4" || name == "node_1_1") continue;
        ASSERT_TRUE(PinXs(*node).empty()) << name;
    }

    // An error reply places nothing and keeps what was known.
    Tovaro::BaaS::GetFriendsPinsLocationsResult failed;
    failed.isError = true;
    Pins().OnGetFriendsPinsLocations(failed);
    EXPECT_EQ(Pins().PlayersData->size(), 7u);
}

TEST_F(MapFriendPinsTest, TwoPinsStandAtTenAndForty) {
    OpenMap();
    Pins().OnGetFriendsPinsLocations(Reply({At("1", "node_3_2"), At("2", "node_3_2")}));
    EXPECT_EQ(PinXs(Node("node_3_2")), (std::vector<float>{10, 40}));
    EXPECT_EQ(Node("node_3_2").GetComponent<MapNodeFriends>(), nullptr) << "no badge below three";
}

TEST_F(MapFriendPinsTest, WithoutASocialLoginNoFriendsAreAskedFor) {
    OpenMap();
    Run(2);
    EXPECT_EQ(friendLists, 0);
    // An unset optional means that no reply was stored, which differs from a reply with no
    // friends.
    EXPECT_FALSE(Pins().PlayersData);
}

TEST_F(MapFriendPinsTest, AMapReopenedWithinFiftySecondsUsesWhatItKnowsAfterASecond) {
    SocialLogin();
    OpenMap();
    // Waiting for the stored data as well as the list keeps the real reply from arriving later and
    // replacing the one handed over next.
    ASSERT_TRUE(Pump([&] { return friendLists == 1 && Pins().PlayersData.has_value(); }, 400, 0.02));
    Pins().OnGetFriendsPinsLocations(Reply({At("1", "node_1_3")}));

    Enter(SceneLoader::Main);
    Run(30);
    Enter(SceneLoader::Map);
    // 0.8 s and then 0.4 s put the two checks on either side of the one-second delay.
    Run(0.8);
    EXPECT_TRUE(PinXs(Node("node_1_3")).empty()) << "not before a second";
    Run(0.4);
    EXPECT_EQ(PinXs(Node("node_1_3")), std::vector<float>{25});
    EXPECT_EQ(friendLists, 1) << "no new request";

    Enter(SceneLoader::Main);
    Run(30);
    Enter(SceneLoader::Map);
    // About 61 s have passed since the first request but only 31 s since the second visit, so
    // using the cache must not renew its age.
    ASSERT_TRUE(Pump([&] { return friendLists == 2; }, 400, 0.02)) << "60 s on, asked again";
}

TEST_F(MapFriendPinsTest, ThreeStarsLightUpAtTheStartThenOneEveryOneAndAHalfSeconds) {
    // OpenMap would run half a second, and the first stars would be lit before the check for none.
    Enter(SceneLoader::Map);
    auto* manager = Engine().Scenes().FindComponent<OnlineMapBlinkingStarsManager>();
    ASSERT_TRUE(manager);
    auto lit = [&] {
        return std::count_if(manager->Stars.begin(), manager->Stars.end(), [](const auto& s) { return s && s->IsShown(); });
    };
    Run(0.05, 0.05);
    EXPECT_EQ(lit(), 0);
    EXPECT_EQ(manager->Stars.size(), 14u);
    Run(0.3, 0.05);
    EXPECT_EQ(lit(), 3);
    // The checks fall at 1.55 s and 3.05 s, just after a star is due.
    Run(1.2, 0.05);
    EXPECT_EQ(lit(), 4);
    Run(1.5, 0.05);
    EXPECT_EQ(lit(), 5);
    Run(12, 0.05);  // each fades out 5 to 9 s after lighting, and is gone 2 s later
    // A star lasts 7 to 11 s and a new one comes every 1.5 s, so about 5 (7 / 1.5) to 8 (11 / 1.5)
    // are lit at once; the first three are gone by now.
    EXPECT_LE(lit(), 9);
    EXPECT_GE(lit(), 5);
}

}  // namespace
