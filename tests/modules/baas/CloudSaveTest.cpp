// The cloud save end to end: the device's synchroniser, the real backend client and the
// reference backend over loopback HTTP and SQLite.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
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
#include "server/api/Endpoints.h"
#include "server/api/Replies.h"
#include "server/api/Router.h"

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

// The stale phone's save is refused for its version; it takes the other phone's data
// under the keys it still has to send, and sends those again on the server's version.
TEST_F(CloudSaveTest, TheStaleOfTwoPhonesMergesOnAConflictAndKeepsItsChanges) {
    Storage::IntStorageItem gold("gold"), gems("gems");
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
    gems.Set(5).Save();
    ASSERT_TRUE(SaveNow());

    SwitchProfile("second");
    LoginAs("cloud-two-phones");
    gold.Set(99).Save();
    ASSERT_FALSE(SaveNow());
    EXPECT_EQ(saveError, Error::Conflict);
    // The merge and the save after it run on their own.
    ASSERT_TRUE(Pump([&] { return saved.has_value(); }));
    EXPECT_EQ(gold.Get(), 99) << "the change not yet sent stays";
    EXPECT_EQ(gems.Get(), 5) << "the other phone's key arrives";
    EXPECT_EQ(platform::PrefsStore::Device().GetString("stack.manager.int"), R"({"V":[]})");

    SwitchProfile("first");
    LoginAs("cloud-two-phones");
    ASSERT_TRUE(LoadNow());
    EXPECT_EQ(gold.Get(), 99);
    EXPECT_EQ(gems.Get(), 5);
}

// The server keeps a save but its reply is lost. The device sends it again with its key
// and is answered as the first time; the saves after it go through and nothing is lost.
TEST_F(CloudSaveTest, ASaveWhoseReplyWasLostDoesNotWedgeTheNextSaves) {
    std::atomic<int> dropReplies{0};
    auto real = std::make_shared<server::Router>();
    server::RegisterSaveEndpoints(*real);
    backend->GetApi()->Routes().Add("sync/save.php", [real, &dropReplies](const server::Request& r, server::ApiContext& c) {
        server::Reply reply = real->Dispatch(r, c);
        if (dropReplies.fetch_sub(1) > 0) return server::StorageFailure();  // kept, but the reply never arrives
        return reply;
    });
    Storage::IntStorageItem gold("gold"), gems("gems");
    SwitchProfile("phone");
    LoginAs("cloud-lost-reply");
    gold.Set(1).Save();
    ASSERT_TRUE(SaveNow());

    dropReplies = 1;
    gold.Set(2).Save();
    ASSERT_FALSE(SaveNow());
    gems.Set(7).Save();  // changed while the device did not know the save went in
    ASSERT_TRUE(SaveNow()) << "the same save again is answered as the first time";
    ASSERT_TRUE(SaveNow()) << "and the change made meanwhile follows";
    gold.Set(3).Save();
    ASSERT_TRUE(SaveNow());
    RegisterSaveEndpoints(backend->GetApi()->Routes());

    SwitchProfile("new phone");
    LoginAs("cloud-lost-reply");
    ASSERT_TRUE(LoadNow());
    EXPECT_EQ(gold.Get(), 3);
    EXPECT_EQ(gems.Get(), 7);
}

}  // namespace
}  // namespace Tovaro::BaaS::testing
