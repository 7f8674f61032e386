// The position on the map travels with the cloud save: played on one phone, saved to the
// reference backend, loaded on a new phone of the same account, and read there from the
// economy alone, after that phone restarts, the same as on the first.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/ManualEngine.h"
#include "game/GameFixture.h"
#include "game/map/CastleUpgradeVG.h"
#include "game/map/MapProgress.h"
#include "game/shell/GameSettings.h"
#include "game/shell/InventoryInitializer.h"
#include "modules/core/TovaroManager.h"
#include "modules/storage/DictionaryStorageItem.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/storage/Synchronizer.h"
#include "modules/storage/WWWSynchronizer.h"
#include "modules/store/EconomyFixture.h"
#include "modules/store/StoreManager.h"
#include "platform/PrefsStore.h"
#include "platform/Profile.h"

using namespace Tovaro;

class MapCloudTest : public GameFixture<EconomyTest> {
protected:
    engine::Engine engine{[] {
        auto o = enginetest::ManualOptions();
        o.pollHttp = true;
        return o;
    }()};
    engine::Engine& GameEngine() override { return engine; }
    std::unique_ptr<MapProgress> progress;
    Storage::WWWSynchronizer sync;
    std::optional<int> saved, loaded;
    bool failed = false;
    engine::ScopedConnection a = Storage::Synchronizer::OnSaveSuccess.Add([this](int v) { saved = v; });
    engine::ScopedConnection b = Storage::Synchronizer::OnSaveError.Add([this](BaaS::Error) { failed = true; });
    engine::ScopedConnection c = Storage::Synchronizer::OnLoadSuccess.Add([this](int v) { loaded = v; });
    engine::ScopedConnection d = Storage::Synchronizer::OnLoadError.Add([this](BaaS::Error) { failed = true; });

    void SetUp() override {
        GameFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(backend.PointClient());
        Tovaro::TovaroManager::RegisterTemplate(engine.Scenes());
        engine.Scenes().RegisterScene("main", [](engine::Scene&) {});
        engine.Scenes().LoadScene("main");
        engine.Step(0);
    }
    void TearDown() override {
        progress.reset();
        platform::Profile::UseDir(Dir());
        GameFixture::TearDown();
    }
    // A phone: a device store of its own under the test's folder.
    void UsePhone(const std::string& name) {
        platform::PrefsStore::CloseDevice();
        std::filesystem::create_directories(Dir() / name);
        platform::Profile::UseDir(Dir() / name);
        Storage::StorageItemsManager::DropCachedValues();
    }
    // A launch of the game on the current phone: the catalogue defined anew over the store.
    void Launch() {
        progress.reset();
        Restart();
        ResetCatalogue();
        InventoryInitializer::init();
        progress = std::make_unique<MapProgress>();
    }
    static CastleUpgradeVG* Castle(int n) {
        return dynamic_cast<CastleUpgradeVG*>(Store::StoreManager::GetPurchaseableVirtualItem("castle_" + std::to_string(n)));
    }
    std::string Where() const {
        return (progress->CurrentCastle ? progress->CurrentCastle->Name : std::string("-")) + "/" +
               (progress->CurrentCastleNode ? progress->CurrentCastleNode->Name : std::string("-"));
    }
    // Where the player stands, what each castle's status is, the gold and the completion.
    std::string State() const {
        std::string beats;
        for (int n = 1; n <= MapProgress::CastlesCount; ++n) beats += std::to_string(Castle(n)->BeatStatus.Get());
        Storage::DictionaryStorageItem done("castles_done");
        return Where() + " " + beats + " gold " + std::to_string(Store::StoreManager::GetInventoryItem("gold")->GetBalance()) +
               (done.IsPreviouslyStored() ? " done" : "");
    }
};

TEST_F(MapCloudTest, EachPlaceOnThePathIsReadTheSameOnANewPhoneAfterACloudLoad) {
    struct Case {
        const char* name;
        int nodes;  // online matches won, with every due castle beaten on the way...
        int stopBefore;  // ...except from this castle on (0: none left due)
        const char* where;
    };
    const Case cases[] = {
        {"fresh", 0, 0, "castle_1/node_1_1"},
        {"mid_castle", 24, 0, "castle_3/node_3_5"},
        {"castle_due", 10, 1, "castle_1/-"},
        {"castle_beaten", 10, 0, "castle_2/node_2_1"},
        {"fifteenth_beaten", 150, 0, "castle_15/-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saved.reset();
        loaded.reset();
        failed = false;
        const std::string account = std::string("map-cloud-") + c.name + "-";

        UsePhone(std::string(c.name) + "-old");
        LoginAs(account);
        Launch();
        progress->Derive();
        for (int i = 0; i < c.nodes; ++i) {
            progress->MoveToNextNode();
            const bool due = !progress->CurrentCastleNode && progress->CurrentCastle &&
                             progress->CurrentCastle->IsCurrentlyChallenging();
            if (due && progress->CurrentCastle != Castle(c.stopBefore)) progress->CastleIsBeated();
        }
        ASSERT_EQ(Where(), c.where);
        const std::string before = State();
        Storage::StorageItemsManager::SaveStackToServer(sync);
        ASSERT_TRUE(Pump([&] { return saved || failed; }));
        ASSERT_TRUE(saved) << "the save failed";

        // A new phone of the same account loads the save at its first start.
        UsePhone(std::string(c.name) + "-new");
        Launch();
        LoginAs(account);
        Storage::StorageItemsManager::LoadFromServer(sync);
        ASSERT_TRUE(Pump([&] { return loaded || failed; }));
        ASSERT_TRUE(loaded) << "the load failed";
        Launch();
        progress->Derive();
        EXPECT_EQ(State(), before);
        // And again after that phone restarts, with nothing new paid or given.
        Launch();
        progress->Derive();
        EXPECT_EQ(State(), before) << "after a restart";
    }
}
