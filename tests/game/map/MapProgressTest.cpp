// The player's place on the map, read from the economy and moved node by node, castle by
// castle; a restart (a fresh process over the same store) reads the same place.
#include <memory>
#include <string>

#include "game/map/CastleInfo.h"
#include "game/map/CastleUpgradeVG.h"
#include "game/map/MapProgress.h"
#include "game/shell/GameSettings.h"
#include "game/shell/InventoryInitializer.h"
#include "modules/storage/DictionaryStorageItem.h"
#include "modules/store/Category.h"
#include "modules/store/EconomyFixture.h"
#include "modules/store/StoreManager.h"
#include "modules/store/UpgradeVG.h"

using namespace Tovaro;

class MapProgressTest : public EconomyTest {
protected:
    std::unique_ptr<MapProgress> progress;

    void SetUp() override {
        EconomyTest::SetUp();
        StartProcess();
    }
    void TearDown() override {
        progress.reset();
        EconomyTest::TearDown();
    }
    // A fresh process: the catalogue defined again over the stored values, the position read.
    void StartProcess() {
        progress.reset();
        Restart();
        ResetCatalogue();
        InventoryInitializer::init();
        progress = std::make_unique<MapProgress>();
        progress->Derive();
    }
    static CastleUpgradeVG* Castle(int n) {
        return dynamic_cast<CastleUpgradeVG*>(Store::StoreManager::GetPurchaseableVirtualItem("castle_" + std::to_string(n)));
    }
    static int Gold() { return Store::StoreManager::GetInventoryItem("gold")->GetBalance(); }
    // "castle_3/node_3_4", "castle_3/-" while its challenge is due.
    std::string Where() const {
        return (progress->CurrentCastle ? progress->CurrentCastle->Name : std::string("-")) + "/" +
               (progress->CurrentCastleNode ? progress->CurrentCastleNode->Name : std::string("-"));
    }
    static std::string Equipped() {
        auto* c = Store::StoreManager::GetEquipedItemOfCategory("Castles");
        auto* n = Store::StoreManager::GetEquipedItemOfCategory("CastleNodes");
        return (c ? c->Name : std::string("-")) + "/" + (n ? n->Name : std::string("-"));
    }
    void Advance(int nodes) {
        for (int i = 0; i < nodes; ++i) progress->MoveToNextNode();
    }
};

TEST_F(MapProgressTest, AFreshPlayerStandsOnTheFirstNodeOfTheFirstCastleWithNoGoldPaid) {
    EXPECT_EQ(Where(), "castle_1/node_1_1");
    EXPECT_EQ(Equipped(), "castle_1/node_1_1");
    EXPECT_EQ(Gold(), 40) << "no gold for the first castle";
    StartProcess();
    EXPECT_EQ(Where(), "castle_1/node_1_1");
}

TEST_F(MapProgressTest, NodesLeadToTheCastleChallengeAndABeatenCastleOpensTheNext) {
    struct Step {
        int advance;        // nodes won before the look
        bool beat;          // then the castle challenge won
        const char* where;  // the position afterwards
        int beat1, beat2;   // the beat status of the first two castles
        int gold;
    };
    const Step steps[] = {
        {4, false, "castle_1/node_1_5", 0, 0, 40},
        {5, false, "castle_1/node_1_10", 0, 0, 40},
        {1, false, "castle_1/-", 1, 0, 40},        // all ten passed: the challenge is due
        {1, false, "castle_1/-", 1, 0, 40},        // and winning more matches changes nothing
        {0, true, "castle_2/node_2_1", 2, 0, 60},  // beaten: next castle, its first node, 20 gold
        {9, false, "castle_2/node_2_10", 2, 0, 60},
        {1, false, "castle_2/-", 2, 1, 60},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.where);
        Advance(s.advance);
        if (s.beat) progress->CastleIsBeated();
        EXPECT_EQ(Where(), s.where);
        EXPECT_EQ(Castle(1)->BeatStatus.Get(), s.beat1);
        EXPECT_EQ(Castle(2)->BeatStatus.Get(), s.beat2);
        EXPECT_EQ(Gold(), s.gold);
        // The same place after a restart, read from the economy alone.
        StartProcess();
        EXPECT_EQ(Where(), s.where) << "after a restart";
    }
}

TEST_F(MapProgressTest, TheFifteenthCastleBeatenCompletesThePathOnce) {
    for (int castle = 1; castle <= MapProgress::CastlesCount; ++castle) {
        Advance(MapProgress::NodesPerCastle);
        ASSERT_TRUE(Castle(castle)->IsCurrentlyChallenging()) << castle;
        progress->CastleIsBeated();
    }
    EXPECT_TRUE(Castle(15)->DidBeat());
    EXPECT_EQ(Gold(), 40 + 14 * GameSettings::Get().GoldsOnCastlePass) << "no gold past the last castle";
    Storage::DictionaryStorageItem done("castles_done");
    EXPECT_EQ(done.GetString("castle").value_or(""), "castle_15");
    EXPECT_EQ(done.GetString("node").value_or(""), "node_15_10");
    // Nothing moves any more, and the completion is not recorded again.
    progress->MoveToNextCastle();
    progress->MoveToNextNode();
    EXPECT_EQ(Where(), "castle_15/-");
    StartProcess();
    EXPECT_EQ(Where(), "castle_15/-");
    EXPECT_EQ(Gold(), 40 + 14 * GameSettings::Get().GoldsOnCastlePass);
}

TEST_F(MapProgressTest, ANodeOfAnotherCastleIsRepairedByEquippingItsCastle) {
    Advance(MapProgress::NodesPerCastle);
    progress->CastleIsBeated();
    ASSERT_EQ(Where(), "castle_2/node_2_1");
    // Stored out of step: castle 1 equipped again while node 2_1 stays equipped.
    Castle(1)->Equip();
    auto* node = dynamic_cast<Store::UpgradeVG*>(Store::StoreManager::GetPurchaseableVirtualItem("node_2_1"));
    ASSERT_TRUE(node->IsEquiped());
    StartProcess();
    EXPECT_EQ(Where(), "castle_2/node_2_1");
    EXPECT_EQ(Equipped(), "castle_2/node_2_1");
}

TEST(CastleInfoTest, TheGameHasFifteenCastlesWithSoundChallenges) {
    auto read = CastleInfos::Read(CastleInfos::DefaultFile());
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_EQ(read->size(), 15u);
    for (const CastleInfo& c : *read) {
        SCOPED_TRACE(c.Title);
        EXPECT_LE(c.Threshold, c.TotalQuestions);
        EXPECT_GT(c.Threshold, 0);
    }
}

TEST(CastleInfoTest, BrokenRecordsAreRefusedNamingTheRecord) {
    struct Case {
        const char* text;
        const char* says;
    };
    for (const Case c : {Case{"[", "not JSON"}, Case{"{}", "no \"castles\""},
                         Case{R"({"castles":[{"description":"x"}]})", "record 1: no title"},
                         Case{R"({"castles":[{"title":"a","description":"x","type":"Fast"}]})", "unknown type"},
                         Case{R"({"castles":[{"title":"a","description":"x","type":"Time"}]})", "needs a time"},
                         Case{R"({"castles":[{"title":"a","description":"x","threshold":11}]})", "threshold above"}}) {
        SCOPED_TRACE(c.text);
        auto parsed = CastleInfos::Parse(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().message.find(c.says), std::string::npos) << parsed.error().message;
    }
}
