// The cloud save on the device: the exact payload built from the change stacks, the
// tolerant reading of a loaded one, the version rule, and what a load or a failed save
// leaves behind.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "modules/TempProfile.h"
#include "modules/storage/BoolStorageItem.h"
#include "modules/storage/DictionaryStorageItem.h"
#include "modules/storage/DummySynchronizer.h"
#include "modules/storage/FloatStorageItem.h"
#include "modules/storage/IntStorageItem.h"
#include "modules/storage/SavePayload.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/storage/StringStorageItem.h"
#include "modules/storage/Synchronizer.h"

using namespace Tovaro::Storage;
using Tovaro::BaaS::Error;
using Strings = std::vector<std::string>;

namespace {

// Keeps what it was asked to send; the test answers for the backend.
class RecordingSynchronizer : public Synchronizer {
public:
    std::vector<std::string> sent;
    int loads = 0;
    void Save(std::string Value) override { sent.push_back(std::move(Value)); }
    void Load() override { ++loads; }
};

// Everything the four events reported during one test.
struct EventLog {
    std::vector<int> saveSuccess, loadSuccess;
    std::vector<Error> saveError, loadError;
    engine::ScopedConnection a = Synchronizer::OnSaveSuccess.Add([this](int v) { saveSuccess.push_back(v); });
    engine::ScopedConnection b = Synchronizer::OnSaveError.Add([this](Error e) { saveError.push_back(e); });
    engine::ScopedConnection c = Synchronizer::OnLoadSuccess.Add([this](int v) { loadSuccess.push_back(v); });
    engine::ScopedConnection d = Synchronizer::OnLoadError.Add([this](Error e) { loadError.push_back(e); });
};

class SynchronizerTest : public TempProfile {
protected:
    RecordingSynchronizer sync;
    EventLog events;

    void TearDown() override {
        // A save left unanswered must not reach into the next test.
        StorageItemsManager::DeleteAllKeys();
        TempProfile::TearDown();
    }

    std::string SaveNow() {
        StorageItemsManager::SaveStackToServer(sync);
        return sync.sent.empty() ? std::string() : sync.sent.back();
    }
    Strings Stack(StackType type) { return StorageItemsManager::StackStorage(type).Get(); }
};

TEST_F(SynchronizerTest, PayloadGroupsComeInTypeOrderAndMembersInStackOrder) {
    IntStorageItem gold("gold"), level("level");
    BoolStorageItem ads("remove_ads");
    FloatStorageItem volume("volume");
    StringStorageItem name("name");
    DictionaryStorageItem timer("timer.box");
    // Saved out of group order on purpose, and one item twice.
    name.Set("سارة \"س\"").Save();
    ads.Set(true).Save();
    level.Set(3).Save();
    gold.Set(150).Save();
    level.Set(4).Save();
    volume.Set(0.1f).Save();
    timer.SetInt("d", 3600);
    timer.Save();
    EXPECT_EQ(SaveNow(),
              R"({"int":{"level":4, "gold":150}, "float":{"volume":0.1}, "bool":{"remove_ads":true}, )"
              R"("string":{"name":"سارة \"س\"", "timer.box":"{\"d\":3600}"}})");
}

TEST_F(SynchronizerTest, PayloadLeavesOutEmptyGroupsAndSendsRemovedKeysAsDefaults) {
    IntStorageItem gold("gold");
    BoolStorageItem ads("remove_ads");
    gold.Set(7).Save();
    gold.Set(9).Save();
    ads.Set(true).Save();
    EXPECT_EQ(SaveNow(), R"({"int":{"gold":9}, "bool":{"remove_ads":true}})");

    FloatStorageItem f("f");
    StringStorageItem s("s");
    f.Set(2.5f).Save();
    s.Set("x").Save();
    for (StorageItem* item : std::initializer_list<StorageItem*>{&gold, &ads, &f, &s}) item->Remove();
    EXPECT_EQ(SaveNow(), R"({"int":{"gold":0}, "float":{"f":0}, "bool":{"remove_ads":false}, "string":{"s":""}})");
}

TEST_F(SynchronizerTest, NothingToSaveReportsMissingDataAndSendsNothing) {
    StorageItemsManager::SaveStackToServer(sync);
    EXPECT_TRUE(sync.sent.empty());
    EXPECT_EQ(events.saveError, (std::vector<Error>{Error::MissingData}));
}

TEST_F(SynchronizerTest, SuccessEmptiesTheStacksAndSetsTheVersionAfterTheServers) {
    IntStorageItem gold("gold");
    StringStorageItem name("name");
    gold.Set(1).Save();
    name.Set("a").Save();
    SaveNow();
    Synchronizer::OnSaveSuccess.Invoke(7);
    EXPECT_EQ(Store().GetInt("data.ver"), 8);
    for (const char* key : {"stack.manager.int", "stack.manager.float", "stack.manager.bool", "stack.manager.string"})
        EXPECT_EQ(Store().GetString(key), R"({"V":[]})") << key;
    // The step ran once and is gone: a later success of anything else leaves the version.
    Synchronizer::OnSaveSuccess.Invoke(20);
    EXPECT_EQ(Store().GetInt("data.ver"), 8);
}

TEST_F(SynchronizerTest, FailedSaveKeepsStacksAndVersionForTheNextSave) {
    StorageItemsManager::DataVersion().Set(5).Save();
    IntStorageItem gold("gold");
    gold.Set(10).Save();
    const std::string stackBefore = Store().GetString("stack.manager.int");
    const std::string first = SaveNow();
    Synchronizer::TriggerOnSaveError(Error::Conflict);
    EXPECT_EQ(Store().GetString("stack.manager.int"), stackBefore);
    EXPECT_EQ(Store().GetInt("data.ver"), 5);
    EXPECT_EQ(SaveNow(), first);
    EXPECT_EQ(events.saveError, (std::vector<Error>{Error::Conflict}));
}

TEST_F(SynchronizerTest, KeysSavedAgainDuringASaveStayForTheNext) {
    IntStorageItem gold("gold"), gems("gems");
    BoolStorageItem ads("remove_ads");
    gold.Set(1).Save();
    gems.Set(2).Save();
    SaveNow();
    gold.Set(5).Save();   // already in the stack: its new value has not been sent
    ads.Set(true).Save(); // joined after the payload was made
    Synchronizer::OnSaveSuccess.Invoke(0);
    EXPECT_EQ(Stack(StackType::Int), Strings{"gold"});
    EXPECT_EQ(Stack(StackType::Bool), Strings{"remove_ads"});
    EXPECT_EQ(SaveNow(), R"({"int":{"gold":5}, "bool":{"remove_ads":true}})");
}

TEST_F(SynchronizerTest, LoadReplacesEverySynchronisedKeyAndKeepsLocalOnes) {
    IntStorageItem gold("gold"), gems("gems");
    BoolStorageItem ads("remove_ads");
    BoolStorageItem hadRun("had_run");
    hadRun.PushToStack = false;
    hadRun.Set(true).Save();
    gold.Set(3).Save();
    gems.Set(40).Save();
    EXPECT_EQ(gold.Get(), 3);

    Synchronizer::ProccessLoadedValues(R"({"int":{"gold":150}, "bool":{"remove_ads":true}})", 12);

    EXPECT_EQ(events.loadSuccess, std::vector<int>{12});
    EXPECT_EQ(Store().GetInt("gold"), 150);
    EXPECT_EQ(Store().GetInt("remove_ads"), 1);
    EXPECT_FALSE(Store().HasKey("gems"));
    EXPECT_EQ(Store().GetInt("data.ver"), 13);
    EXPECT_TRUE(Store().HasKey("had_run"));
    for (const char* key : {"stack.manager.int", "stack.manager.float", "stack.manager.bool", "stack.manager.string"})
        EXPECT_FALSE(Store().HasKey(key)) << key;
    // Items read the loaded values, and the load is not sent back.
    EXPECT_EQ(gold.Get(), 150);
    EXPECT_TRUE(ads.Get());
    EXPECT_EQ(gems.Get(), 0);
    StorageItemsManager::SaveStackToServer(sync);
    EXPECT_TRUE(sync.sent.empty());
}

TEST_F(SynchronizerTest, RefusedLoadsChangeNothing) {
    IntStorageItem gold("gold");
    gold.Set(3).Save();
    StorageItemsManager::DataVersion().Set(4).Save();
    const struct {
        const char* text;
        Error error;
    } cases[] = {
        {"", Error::MissingData},
        {"null", Error::MissingData},
        {"{\"int\":", Error::WrongDataPassed},
        {R"({"int":{"gold":1}, "long":{"x":2}})", Error::WrongDataPassed},
        {R"({"int":[1]})", Error::WrongDataPassed},
        {"[1, 2]", Error::WrongDataPassed},
    };
    for (const auto& c : cases) {
        events.loadError.clear();
        Synchronizer::ProccessLoadedValues(c.text, 9);
        EXPECT_EQ(events.loadError, std::vector<Error>{c.error}) << c.text;
        EXPECT_EQ(Store().GetInt("gold"), 3) << c.text;
        EXPECT_EQ(Store().GetInt("data.ver"), 4) << c.text;
        EXPECT_EQ(Stack(StackType::Int), Strings{"gold"}) << c.text;
    }
    EXPECT_TRUE(events.loadSuccess.empty());
}

TEST_F(SynchronizerTest, LoadedValuesAreReadTolerantly) {
    Synchronizer::ProccessLoadedValues(
        R"({"bool":{"a":"false", "b":"0", "c":"TRUE", "d":"", "e":false, "f":1}, )"
        R"("int":{"i":"12", "j":"x", "k":3.5, "l":" -4 "}, "float":{"p":"2.5", "q":"nope", "r":7}, )"
        R"("string":{"s":5, "t":"ok"}})",
        1);
    const struct {
        const char* key;
        int value;
    } ints[] = {{"a", 0}, {"b", 1}, {"c", 1}, {"d", 0}, {"e", 0}, {"f", 1},
                {"i", 12}, {"j", 0}, {"k", 0}, {"l", -4}};
    for (const auto& c : ints) EXPECT_EQ(Store().GetInt(c.key), c.value) << c.key;
    EXPECT_FLOAT_EQ(Store().GetFloat("p"), 2.5f);
    EXPECT_FLOAT_EQ(Store().GetFloat("q"), 0.0f);
    EXPECT_FLOAT_EQ(Store().GetFloat("r"), 7.0f);
    EXPECT_EQ(Store().GetString("s"), "5");
    EXPECT_EQ(Store().GetString("t"), "ok");
}

TEST_F(SynchronizerTest, ASaveUnderWayCannotSettleDataALoadReplaced) {
    IntStorageItem gold("gold");
    gold.Set(1).Save();
    SaveNow();
    Synchronizer::ProccessLoadedValues(R"({"int":{"gold":9}})", 30);
    gold.Set(2).Save();
    Synchronizer::OnSaveSuccess.Invoke(4);
    EXPECT_EQ(Store().GetInt("data.ver"), 31);
    EXPECT_EQ(Stack(StackType::Int), Strings{"gold"});
}

TEST_F(SynchronizerTest, DummySynchronizerKeepsThePayloadInAFile) {
    DummySynchronizer dummy(Dir() / "save.json");
    IntStorageItem gold("gold");
    gold.Set(77).Save();
    StorageItemsManager::SaveStackToServer(dummy);
    EXPECT_EQ(events.saveSuccess, std::vector<int>{1});
    EXPECT_EQ(Store().GetInt("data.ver"), 2);

    gold.Remove();
    StorageItemsManager::LoadFromServer(dummy);
    EXPECT_EQ(events.loadSuccess, std::vector<int>{1});
    EXPECT_EQ(gold.Get(), 77);

    DummySynchronizer none(Dir() / "absent.json");
    none.Load();
    EXPECT_EQ(events.loadError, std::vector<Error>{Error::ServiceNotAvailable});

    // Without a path: the setting, else the profile folder's file.
    EXPECT_EQ(DummySynchronizer().Path, Dir() / "cloud-save.json");
    DummySynchronizer::SetDefaultPath(Dir() / "elsewhere" / "keeper.json");
    EXPECT_EQ(DummySynchronizer().Path, Dir() / "elsewhere" / "keeper.json");
    DummySynchronizer::SetDefaultPath({});
    EXPECT_EQ(DummySynchronizer().Path, Dir() / "cloud-save.json");
}

}  // namespace
