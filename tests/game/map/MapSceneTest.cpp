// The map scene over the real catalogue: what the numbering pass marks, where the view
// glides, what a tap on a node or a castle does.
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "game/challenges/PersonalFixture.h"
#include "game/map/CastleUpgradeVG.h"
#include "game/map/MapAudio.h"
#include "game/map/MapCastle.h"
#include "game/map/MapDeveloperKeys.h"
#include "game/map/MapNode.h"
#include "game/map/MapSounds.h"
#include "game/map/MapProgress.h"
#include "game/map/MapUIScript.h"
#include "game/scenes/MapScene.h"
#include "game/shell/GameSession.h"
#include "game/ui/AudioSourceItem.h"

class MapSceneTest : public PersonalFixture {
protected:
    void SetUp() override {
        PersonalFixture::SetUp();
        if (HasFatalFailure()) return;
        Engine().Scenes().RegisterScene(std::string(SceneLoader::Map), &MapScene::Build);
        Engine().Scenes().RegisterScene(std::string(SceneLoader::CastleChallange),
                                        [this](engine::Scene&) { entered.emplace_back(SceneLoader::CastleChallange); });
    }
    MapProgress& Progress() { return MapProgress::Of(Engine()); }
    MapUIScript& View() { return *Progress().MapView; }
    void Open() {
        Enter(SceneLoader::Map);
        Engine().RunFor(6, 1.0 / 30);
        ASSERT_TRUE(Progress().MapView);
    }
    // On screen between the top bar and the footer.
    bool Visible(engine::GameObject& o) {
        const auto r = o.GetComponent<engine::ui::RectTransform>()->ScreenRect();
        return r.y >= 0 && r.y + r.h <= 960 - 120;
    }
    MapCastle& CastleWidget(int n) { return *Find("castle_" + std::to_string(n))->GetComponent<MapCastle>(); }
    // The ambient source of the landscape whose middle page is n.
    MapAudio& Ambient(int page) {
        auto* o = FindIn(*Find("Page" + std::to_string(page)), "Ambient");
        return *o->GetComponent<MapAudio>();
    }
    // Scrolls so that the middle of the view is h above the map's bottom.
    void HearAt(float h) {
        auto& scroll = *View().ScrollRect;
        scroll.SetOffset(0);
        const float top = Ambient(2).ListeningHeight();
        scroll.SetOffset(top - h);
        Engine().Step(0);
    }
    static float Volume(MapAudio& a) { return a.Channel() ? a.Channel()->Source->Volume() : -1; }
};

TEST_F(MapSceneTest, MidCastleThePassedNodesAreReachedAndTheViewGlidesToTheCurrentOne) {
    Progress().Derive();
    for (int i = 0; i < 24; ++i) {
        Progress().MoveToNextNode();
        if (!Progress().CurrentCastleNode) Progress().CastleIsBeated();
    }
    ASSERT_EQ(Progress().CurrentCastleNode->Name, "node_3_5");
    Open();
    auto& current = *View().MapNodesLU.at("node_3_5");
    EXPECT_TRUE(current.IsCurrent());
    EXPECT_EQ(current.Order, 25);
    EXPECT_EQ(View().CurrentAttentionNode.Get(), &current);
    EXPECT_TRUE(Visible(current.Owner())) << "the view glided up to it";
    EXPECT_EQ(View().AttentionTarget(), current.AttentionY() + 2000 - 150);
    EXPECT_TRUE(View().MapNodesLU.at("node_1_7")->PVI) << "passed";
    EXPECT_FALSE(View().MapNodesLU.at("node_3_6")->PVI) << "locked";
    EXPECT_EQ(CastleWidget(1).Look(), MapCastleLook::Beaten);
    EXPECT_EQ(CastleWidget(3).Look(), MapCastleLook::Current);
    EXPECT_EQ(CastleWidget(4).Look(), MapCastleLook::Locked);

    View().MapNodesLU.at("node_2_4")->Button->Click();
    EXPECT_TRUE(Info().IsShown());
    View().MapNodesLU.at("node_3_6")->Button->Click();  // locked: not interactable
    Engine().RunFor(0.5, 1.0 / 30);
}

TEST_F(MapSceneTest, ADueCastleCarriesTheAttentionAndOpensItsChallenge) {
    Progress().Derive();
    for (int i = 0; i < 10; ++i) Progress().MoveToNextNode();
    Open();
    MapCastle& castle = CastleWidget(1);
    EXPECT_EQ(castle.Look(), MapCastleLook::Due);
    EXPECT_EQ(View().CurrentAttentionNode.Get(), &castle);
    EXPECT_TRUE(Visible(castle.Owner()));
    EXPECT_FALSE(View().MapNodesLU.count("node_2_1") && View().MapNodesLU.at("node_2_1")->PVI);
    castle.Button->Click();
    ASSERT_TRUE(Confirm().IsShown());
    PressGreen();
    Engine().Step(0);
    const CastleInfo first = *Progress().CastleInfoOf(1);
    EXPECT_EQ(GameSession::Of(Engine()).ChallenegeCastleInfo, first);
    EXPECT_EQ(entered, std::vector<std::string>{std::string(SceneLoader::CastleChallange)});
    // The session keeps its own copy: the map's records may go (a fresh map progress)
    // and the castle being challenged stays whole.
    Engine().GetServices().Remove<MapProgress>();
    EXPECT_EQ(GameSession::Of(Engine()).ChallenegeCastleInfo, first);
}

TEST_F(MapSceneTest, TheWholePathBeatenOpensOnTheLastCastle) {
    Progress().Derive();
    for (int castle = 1; castle <= MapProgress::CastlesCount; ++castle) {
        for (int i = 0; i < MapProgress::NodesPerCastle; ++i) Progress().MoveToNextNode();
        Progress().CastleIsBeated();
    }
    Open();
    EXPECT_FALSE(View().CurrentAttentionNode) << "nothing is due";
    EXPECT_EQ(CastleWidget(15).Look(), MapCastleLook::Beaten);
    EXPECT_TRUE(Visible(CastleWidget(15).Owner())) << "the view went up to the last castle";
}

TEST_F(MapSceneTest, AmbientSoundsFollowTheScrollFromPlaceToPlace) {
    Progress().Derive();
    Open();
    MapAudio& meadow = Ambient(2);
    MapAudio& olives = Ambient(5);
    MapAudio& pines = Ambient(14);
    EXPECT_FLOAT_EQ(meadow.maxDistance, 1700) << "three pages and a little of the next";
    EXPECT_FLOAT_EQ(meadow.yPos, 1500);
    EXPECT_FLOAT_EQ(pines.yPos, 13500);

    // At the bottom of the map only the first landscape is heard.
    ASSERT_TRUE(meadow.Channel());
    EXPECT_EQ(meadow.Channel()->Source->Clip(), MapSounds::Of(Engine()).Get(MapSounds::Names[0]));
    EXPECT_TRUE(meadow.Channel()->Source->Loop());
    EXPECT_FALSE(olives.Channel());
    EXPECT_FALSE(pines.Channel());

    struct Case {
        float height;   // where the middle of the view is
        float meadow;   // volume of each source, -1 silent
        float olives;
    };
    for (const Case c : {Case{1500, 0.75f, -1},          // the middle: loud, but never more than 0.75
                         Case{1500 + 1700 * 0.6f, 0.4f, -1},     // fading towards the edge
                         Case{1500 + 1700 * 0.8f, 0.2f, 0.05f},  // the next place starts, quietest
                         Case{3300, -1, 0.29f},                  // left behind: stopped
                         Case{1500 + 1699, 0.05f, 0.23f},        // re-entered at the edge: quietest
                         Case{4500, -1, 0.75f}}) {
        SCOPED_TRACE(c.height);
        HearAt(c.height);
        EXPECT_NEAR(Volume(meadow), c.meadow, 0.01);
        EXPECT_NEAR(Volume(olives), c.olives, 0.01);
    }
    // The top of the map: the pines, and the channels of the others are free again.
    View().ScrollRect->SetNormalizedPosition(1);
    Engine().Step(0);
    EXPECT_FALSE(meadow.Channel());
    EXPECT_FALSE(olives.Channel());
    ASSERT_TRUE(pines.Channel());
    AudioSourceItem* channel = pines.Channel();
    EXPECT_TRUE(channel->isBooked());
    // Leaving the map stops it.
    Enter(SceneLoader::Main);
    EXPECT_FALSE(channel->isBooked());
}

TEST_F(MapSceneTest, DeveloperKeysAreThereOnlyWhenAskedFor) {
    Progress().Derive();
    Open();
    EXPECT_FALSE(Find("MapScene")->GetComponent<MapDeveloperKeys>());
    Engine().GetInput().FeedKey({engine::Key::Letter, false, "n"});
    Engine().Step(0);
    EXPECT_EQ(Progress().CurrentCastleNode->Name, "node_1_1");

    Progress().DeveloperKeys = true;
    Open();
    ASSERT_TRUE(Find("MapScene")->GetComponent<MapDeveloperKeys>());
    auto release = [&](engine::Key key, std::string text = {}) {
        Engine().GetInput().FeedKey({key, true, text});
        Engine().GetInput().FeedKey({key, false, text});
        Engine().RunFor(0.2, 1.0 / 30);
    };
    release(engine::Key::Letter, "n");
    EXPECT_EQ(Progress().CurrentCastleNode->Name, "node_1_2");
    EXPECT_EQ(View().CurrentAttentionNode.Get(), View().MapNodesLU.at("node_1_2").Get()) << "the map was reloaded";
    for (int i = 0; i < 9; ++i) release(engine::Key::LeftShift);
    EXPECT_FALSE(Progress().CurrentCastleNode) << "ten nodes passed: the castle is due";
    release(engine::Key::LeftShift);
    EXPECT_EQ(Progress().CurrentCastle->Name, "castle_2") << "a due castle is beaten";
    EXPECT_EQ(Progress().CurrentCastleNode->Name, "node_2_1");
    Progress().DeveloperKeys = false;
}
