// The cloud save on the device: the exact payload built from the change stacks, the
// tolerant reading of a loaded one, the version rule, and what a load or a failed save
// leaves behind.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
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
    // What Fetch answers: the keeper's payload and version, or nothing (an error).
    std::optional<std::pair<std::string, int32_t>> held;
    void Fetch(Fetched done) override {
        if (held) done(std::nullopt, held->first, held->second);
        else done(Error::InternetConnection, {}, 0);
    }
    std::vector<std::string> keys;
    void Save(std::string Value, std::string_view Key) override {
        sent.push_back(std::move(Value));
        keys.emplace_back(Key);
    }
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
    // The cloud save's events and the save under way belong to the run.
    engine::Engine run{ManualClock()};
    RecordingSynchronizer sync;
    EventLog events;

    static engine::EngineOptions ManualClock() {
        engine::EngineOptions options;
        options.manualClock = true;
        return options;
    }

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
    Synchronizer::TriggerOnSaveError(Error::WrongDataPassed);  // refused: the keys stay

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

// One save at a time: a save asked for while one is under way waits for it, then sends
// what changed meanwhile. Before, both went out and the first success emptied the
// stacks of the second's keys.
TEST_F(SynchronizerTest, ASaveAskedForDuringAnotherIsSentAfterIt) {
    IntStorageItem gold("gold"), gems("gems");
    gold.Set(1).Save();
    SaveNow();
    gems.Set(2).Save();
    SaveNow();
    ASSERT_EQ(sync.sent, Strings{R"({"int":{"gold":1}})"});
    Synchronizer::OnSaveSuccess.Invoke(0);
    ASSERT_EQ(sync.sent.size(), 2u);
    EXPECT_EQ(sync.sent[1], R"({"int":{"gems":2}})");
    EXPECT_NE(sync.keys[0], sync.keys[1]);
    Synchronizer::OnSaveSuccess.Invoke(1);
    EXPECT_EQ(Stack(StackType::Int), Strings{});
    EXPECT_EQ(Store().GetInt("data.ver"), 2);
}

// The save under way and the listeners belong to the run: the next run (the game
// started again on this profile) sends the stacks at once and its answers reach only its
// own listeners; the earlier run's save still settles when its answer comes.
TEST_F(SynchronizerTest, EachRunHasItsOwnSaveUnderWayAndListeners) {
    IntStorageItem gold("gold");
    gold.Set(1).Save();
    SaveNow();
    {
        engine::Engine next{ManualClock()};
        EXPECT_FALSE(Synchronizer::OnSaveSuccess.HasHandlers());
        EventLog nextEvents;
        gold.Set(2).Save();
        ASSERT_EQ(SaveNow(), R"({"int":{"gold":2}})") << "not held back by the other run's save";
        Synchronizer::OnSaveSuccess.Invoke(4);
        EXPECT_EQ(nextEvents.saveSuccess, std::vector<int>{4});
        EXPECT_EQ(Store().GetInt("data.ver"), 5);
    }
    EXPECT_TRUE(events.saveSuccess.empty());
    ASSERT_EQ(sync.sent.size(), 2u);
    Synchronizer::OnSaveSuccess.Invoke(5);
    EXPECT_EQ(events.saveSuccess, std::vector<int>{5});
    EXPECT_EQ(Store().GetInt("data.ver"), 6);
    EXPECT_EQ(sync.sent.size(), 2u) << "nothing was asked for during this run's save";
}

// A save whose reply never came is sent again as it was, key and version included (the
// server may have it); what changed since follows in the save after.
TEST_F(SynchronizerTest, ASaveLostOnTheWayIsSentAgainWithItsKey) {
    StorageItemsManager::DataVersion().Set(3).Save();
    IntStorageItem gold("gold"), gems("gems");
    gold.Set(1).Save();
    const std::string first = SaveNow();
    Synchronizer::TriggerOnSaveError(Error::InternetConnection);
    gems.Set(2).Save();
    gold.Set(5).Save();
    EXPECT_EQ(SaveNow(), first);
    ASSERT_EQ(sync.keys.size(), 2u);
    EXPECT_EQ(sync.keys[0], sync.keys[1]);
    EXPECT_EQ(sync.keys[0].size(), 32u);
    Synchronizer::OnSaveSuccess.Invoke(3);
    EXPECT_EQ(SaveNow(), R"({"int":{"gold":5, "gems":2}})");
    EXPECT_NE(sync.keys[2], sync.keys[0]);
}

// A keeper destroyed while its save is under way is never used again: a lost reply
// afterwards sends nothing through it, and the next save goes whole to the keeper asked.
TEST_F(SynchronizerTest, AKeeperGoneDuringItsSaveIsNotUsedAgain) {
    IntStorageItem gold("gold");
    gold.Set(1).Save();
    auto gone = std::make_unique<RecordingSynchronizer>();
    StorageItemsManager::SaveStackToServer(*gone);
    ASSERT_EQ(gone->sent.size(), 1u);
    StorageItemsManager::SaveStackToServer(*gone);  // asked again while the first is out
    gone.reset();
    Synchronizer::TriggerOnSaveError(Error::InternetConnection);
    EXPECT_TRUE(sync.sent.empty());
    EXPECT_EQ(SaveNow(), R"({"int":{"gold":1}})");
}

// A conflict takes the keeper's data under the keys still to be sent and sends those on
// its version; without an answer from the keeper nothing changes.
TEST_F(SynchronizerTest, AConflictMergesTheKeepersDataUnderTheUnsentKeys) {
    IntStorageItem gold("gold"), gems("gems"), level("level");
    StringStorageItem name("name");
    level.Set(4).Save();
    SaveNow();
    Synchronizer::OnSaveSuccess.Invoke(0);  // settled: no longer in the stacks
    gold.Set(99).Save();
    name.Set("هنا").Save();
    SaveNow();
    Synchronizer::TriggerOnSaveError(Error::Conflict);
    EXPECT_EQ(sync.sent.size(), 2u) << "the keeper could not be asked: nothing more is sent";
    EXPECT_EQ(gold.Get(), 99);

    sync.held = {R"({"int":{"gold":20, "gems":5, "level":9}, "string":{"name":"هناك"}})", 6};
    SaveNow();
    Synchronizer::TriggerOnSaveError(Error::Conflict);
    ASSERT_EQ(sync.sent.size(), 4u);
    EXPECT_EQ(sync.sent.back(), R"({"int":{"gold":99}, "string":{"name":"هنا"}})");
    EXPECT_EQ(Store().GetInt("data.ver"), 7);
    EXPECT_EQ(gold.Get(), 99);
    EXPECT_EQ(gems.Get(), 5);
    EXPECT_EQ(level.Get(), 9);
    EXPECT_EQ(name.Get(), "هنا");
    Synchronizer::OnSaveSuccess.Invoke(7);
    EXPECT_EQ(Stack(StackType::Int), Strings{});
    EXPECT_EQ(Stack(StackType::String), Strings{});
    EXPECT_EQ(Store().GetInt("data.ver"), 8);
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
