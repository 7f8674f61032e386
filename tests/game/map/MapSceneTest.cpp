// The map scene over the real catalogue: what the numbering pass marks, where the view
// glides, what a tap on a node or a castle does.
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "game/challenges/PersonalFixture.h"
#include "game/map/CastleUpgradeVG.h"
#include "game/map/MapCastle.h"
#include "game/map/MapNode.h"
#include "game/map/MapProgress.h"
#include "game/map/MapUIScript.h"
#include "game/scenes/MapScene.h"
#include "game/shell/GameSession.h"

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
    EXPECT_EQ(GameSession::Of(Engine()).ChallenegeCastleInfo, Progress().CastleInfoOf(1));
    EXPECT_EQ(entered, std::vector<std::string>{std::string(SceneLoader::CastleChallange)});
}
