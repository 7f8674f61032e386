// The cloud save end to end: the device's synchroniser, the real backend client and the
// reference backend over loopback HTTP and SQLite.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "CloudBackend.h"
#include "modules/storage/BoolStorageItem.h"
#include "modules/storage/DictionaryStorageItem.h"
#include "modules/storage/FloatStorageItem.h"
#include "modules/storage/IntStorageItem.h"
#include "modules/storage/ListStorageItem.h"
#include "modules/storage/StringStorageItem.h"
#include "modules/storage/WWWSynchronizer.h"
#include "platform/DeviceId.h"

namespace Tovaro::BaaS::testing {
namespace {

using Storage::StorageItemsManager;
using Storage::Synchronizer;

class CloudSaveTest : public CloudBackend {
protected:
    Storage::WWWSynchronizer sync;
    std::optional<int> saved, loaded;
    std::optional<Error> saveError, loadError;
    engine::ScopedConnection a = Synchronizer::OnSaveSuccess.Add([this](int v) { saved = v; });
    engine::ScopedConnection b = Synchronizer::OnSaveError.Add([this](Error e) { saveError = e; });
    engine::ScopedConnection c = Synchronizer::OnLoadSuccess.Add([this](int v) { loaded = v; });
    engine::ScopedConnection d = Synchronizer::OnLoadError.Add([this](Error e) { loadError = e; });

    void TearDown() override {
        StorageItemsManager::DeleteAllKeys();
        CloudBackend::TearDown();
    }

    // One save to the backend; true when it succeeded.
    bool SaveNow() {
        saved.reset();
        saveError.reset();
        StorageItemsManager::SaveStackToServer(sync);
        EXPECT_TRUE(Pump([&] { return saved || saveError; }));
        return saved.has_value();
    }
    bool LoadNow() {
        loaded.reset();
        loadError.reset();
        StorageItemsManager::LoadFromServer(sync);
        EXPECT_TRUE(Pump([&] { return loaded || loadError; }));
        return loaded.has_value();
    }
    static int Version() { return platform::PrefsStore::Device().GetInt("data.ver"); }
};

TEST_F(CloudSaveTest, AReinstalledGameGetsEverySynchronisedKeyBack) {
    SwitchProfile("phone");
    // The account is the device's own: found again after the reinstall by its device id.
    const std::string player = LoginAs(std::nullopt);
    ASSERT_FALSE(player.empty());
    const std::filesystem::path idFile = platform::Profile::Dir() / "device-id";
    const std::string deviceId = platform::DeviceId::LoadOrCreate(idFile);
    Storage::IntStorageItem gold("gold");
    Storage::FloatStorageItem volume("volume");
    Storage::BoolStorageItem ads("remove_ads");
    Storage::StringStorageItem name("display");
    Storage::DictionaryStorageItem timer("timer.box");
    Storage::ListStorageItem<int32_t> seen("seen.ids");

    ASSERT_FALSE(LoadNow()) << "a new player has nothing saved";
    EXPECT_EQ(loadError, Error::MissingData);

    gold.Set(150).Save();
    ads.Set(true).Save();
    name.Set("سارة").Save();
    ASSERT_TRUE(SaveNow());
    EXPECT_EQ(Version(), *saved + 1);
    // A second save sends only what changed since; the backend keeps both.
    gold.Set(175).Save();
    volume.Set(0.3f).Save();
    timer.SetInt("d", 60);
    timer.Save();
    seen.Set({4, 8, 15}).Save();
    ASSERT_TRUE(SaveNow());
    const int version = Version();
    ASSERT_GT(version, 1);

    // Reinstall: the preferences store is gone, the device id file (and so the account)
    // stays.
    platform::PrefsStore::CloseDevice();
    for (const auto& entry : std::filesystem::directory_iterator(platform::Profile::Dir()))
        if (entry.path().filename().string().starts_with("prefs.sqlite")) std::filesystem::remove(entry.path());
    StorageItemsManager::DropCachedValues();
    ASSERT_EQ(gold.Get(), 0);
    ASSERT_EQ(Version(), 0);
    EXPECT_EQ(platform::DeviceId::LoadOrCreate(idFile), deviceId);
    EXPECT_EQ(LoginAs(std::nullopt), player);

    ASSERT_TRUE(LoadNow());
    EXPECT_EQ(*loaded, version - 1) << "the backend's version comes back, and data.ver is one past it";
    EXPECT_EQ(Version(), version);
    EXPECT_EQ(gold.Get(), 175);
    EXPECT_FLOAT_EQ(volume.Get(), 0.3f);
    EXPECT_TRUE(ads.Get());
    EXPECT_EQ(name.Get(), "سارة");
    EXPECT_EQ(timer.GetInt("d"), 60);
    EXPECT_EQ(seen.Get(), (std::vector<int32_t>{4, 8, 15}));
    // Nothing loaded waits to be sent back.
    StorageItemsManager::SaveStackToServer(sync);
    EXPECT_EQ(saveError, Error::MissingData);
}

TEST_F(CloudSaveTest, TheStaleOfTwoPhonesGetsAConflictAndKeepsItsChanges) {
    Storage::IntStorageItem gold("gold");
    SwitchProfile("first");
    LoginAs("cloud-two-phones");
    gold.Set(10).Save();
    ASSERT_TRUE(SaveNow());

    SwitchProfile("second");
    LoginAs("cloud-two-phones");
    ASSERT_TRUE(LoadNow());
    ASSERT_EQ(gold.Get(), 10);

    SwitchProfile("first");
    LoginAs("cloud-two-phones");
    gold.Set(20).Save();
    ASSERT_TRUE(SaveNow());

    SwitchProfile("second");
    LoginAs("cloud-two-phones");
    const int versionBefore = Version();
    gold.Set(99).Save();
    const std::string stackBefore = platform::PrefsStore::Device().GetString("stack.manager.int");
    ASSERT_FALSE(SaveNow());
    EXPECT_EQ(saveError, Error::Conflict);
    EXPECT_EQ(platform::PrefsStore::Device().GetString("stack.manager.int"), stackBefore);
    EXPECT_EQ(Version(), versionBefore);

    // Loading settles it: the other phone's data wins, and saving works again.
    ASSERT_TRUE(LoadNow());
    EXPECT_EQ(gold.Get(), 20);
    gold.Set(30).Save();
    EXPECT_TRUE(SaveNow());
}

}  // namespace
}  // namespace Tovaro::BaaS::testing
