// Progress through the real cloud save: played on one phone, saved to the reference
// backend, loaded on a new phone of the same account, and read back the same there,
// also after that phone restarts.
#include <gtest/gtest.h>

#include <optional>

#include "CloudBackend.h"
#include "engine/RunServices.h"
#include "modules/levelup/LevelUpState.h"
#include "modules/store/StoreState.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/ProgressSession.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/storage/Synchronizer.h"
#include "modules/storage/WWWSynchronizer.h"
#include "modules/store/StoreManager.h"

namespace Tovaro::BaaS::testing {
namespace {

using progresstest::Progress;
using Storage::StorageItemsManager;
using Storage::Synchronizer;

class ProgressCloudTest : public CloudBackend {
protected:
    Storage::WWWSynchronizer sync;
    std::optional<int> saved, loaded;
    std::optional<Error> failed;
    engine::ScopedConnection a = Synchronizer::OnSaveSuccess.Add([this](int v) { saved = v; });
    engine::ScopedConnection b = Synchronizer::OnSaveError.Add([this](Error e) { failed = e; });
    engine::ScopedConnection c = Synchronizer::OnLoadSuccess.Add([this](int v) { loaded = v; });
    engine::ScopedConnection d = Synchronizer::OnLoadError.Add([this](Error e) { failed = e; });

    void SetUp() override {
        CloudBackend::SetUp();
        ResetCatalogue();
    }
    void TearDown() override {
        ResetCatalogue();
        StorageItemsManager::DeleteAllKeys();
        CloudBackend::TearDown();
    }
    // The catalogue is run state: a new run starts without it.
    static void ResetCatalogue() {
        engine::RunningServices().Remove<Store::StoreState>();
        engine::RunningServices().Remove<LevelUp::LevelUpState>();
    }
    // A launch of the game on the current profile: the catalogue is defined anew.
    static Progress Launch() {
        ResetCatalogue();
        StorageItemsManager::DropCachedValues();
        return Progress::Define();
    }
};

TEST_F(ProgressCloudTest, ANewPhoneReadsTheSameProgressAfterAServerLoad) {
    SwitchProfile("old-phone");
    LoginAs("progress-cloud");
    Progress progress = Launch();
    progresstest::Play(progress, [this](double s) { engine.Manual()->Advance(s); });
    const auto before = progress.Read();
    ASSERT_EQ(before.at("gold"), 171);
    StorageItemsManager::SaveStackToServer(sync);
    ASSERT_TRUE(Pump([&] { return saved || failed; }));
    ASSERT_TRUE(saved) << "save failed";

    SwitchProfile("new-phone");
    progress = Launch();
    ASSERT_NE(progress.Read(), before);
    LoginAs("progress-cloud");
    StorageItemsManager::LoadFromServer(sync);
    ASSERT_TRUE(Pump([&] { return loaded || failed; }));
    ASSERT_TRUE(loaded) << "load failed";
    EXPECT_EQ(progress.Read(), before) << "the objects already made read the loaded values";

    platform::PrefsStore::CloseDevice();
    progress = Launch();
    EXPECT_EQ(progress.Read(), before);
}

}  // namespace
}  // namespace Tovaro::BaaS::testing
