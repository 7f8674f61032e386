// Progress survives: every open gate, completed mission, given reward, level counter and
// world flag reads back the same after the game restarts, and on another device after
// the cloud save is loaded there.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "modules/levelup/ContainerCompletionMission.h"
#include "modules/levelup/CurrencyBalanceGate.h"
#include "modules/levelup/CurrencyBalanceMission.h"
#include "modules/levelup/GatesList.h"
#include "modules/levelup/Level.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/ProgressFixture.h"
#include "modules/levelup/RecordMission.h"
#include "modules/levelup/ScheduleGate.h"
#include "modules/levelup/Score.h"
#include "modules/levelup/ScoreTemplate.h"
#include "modules/levelup/SequenceReward.h"
#include "modules/levelup/VirtualCurrencyReward.h"
#include "modules/levelup/World.h"
#include "modules/storage/DummySynchronizer.h"
#include "modules/storage/SavePayload.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/storage/Synchronizer.h"
#include "modules/store/VirtualCurrency.h"
#include "platform/PrefsStore.h"
#include "platform/Profile.h"

using namespace Tovaro::LevelUp;
using Tovaro::Storage::StorageItemsManager;
using Tovaro::Store::StoreManager;
using Tovaro::Store::VirtualCurrency;

namespace {

// The progression as the game defines it at every launch.
struct Progress {
    VirtualCurrency* gold = nullptr;
    Score* points = nullptr;
    CurrencyBalanceGate* rich = nullptr;
    ScheduleGate* ticket = nullptr;
    GatesListOR* anyKey = nullptr;
    VirtualCurrencyReward* bonus = nullptr;
    SequenceReward* streak = nullptr;
    CurrencyBalanceMission* saver = nullptr;
    RecordMission* hundred = nullptr;
    ContainerCompletionMission* finisher = nullptr;
    Level* level = nullptr;
    World* world = nullptr;

    static Progress Define() {
        Progress p;
        p.gold = &StoreManager::Create<VirtualCurrency>("gold");
        auto& higher = LevelUpManager::Create<ScoreTemplate>(ScoreType::HigherIsBetter, 0.0f);
        p.points = &higher.Clone("points");
        p.rich = &LevelUpManager::Create<CurrencyBalanceGate>("rich", *p.gold, 100);
        p.ticket = &LevelUpManager::Create<ScheduleGate>("ticket", Schedule::AnyTimeOnce());
        p.anyKey = &LevelUpManager::Create<GatesListOR>("any-key", std::vector<Gate*>{p.rich, p.ticket});
        p.bonus = &LevelUpManager::Create<VirtualCurrencyReward>("bonus", *p.gold, 20);
        auto& first = LevelUpManager::Create<VirtualCurrencyReward>("streak-1", *p.gold, 1);
        auto& second = LevelUpManager::Create<VirtualCurrencyReward>("streak-2", *p.gold, 2);
        p.streak = &LevelUpManager::Create<SequenceReward>("streak", std::vector<Reward*>{&first, &second});
        p.saver = &LevelUpManager::Create<CurrencyBalanceMission>("saver", std::vector<Reward*>{p.bonus}, *p.gold, 100);
        p.hundred = &LevelUpManager::Create<RecordMission>("hundred", std::vector<Reward*>{p.streak}, *p.points, 100.0f);
        p.level = &LevelUpManager::Create<Level>("level-1", *p.anyKey);
        p.level->AddScore(*p.points).AddMission(*p.hundred);
        p.world = &LevelUpManager::Create<World>("world-1");
        p.world->AddSubContainer(*p.level);
        p.finisher = &LevelUpManager::Create<ContainerCompletionMission>("finisher", std::vector<Reward*>{}, *p.world);
        return p;
    }

    // Everything a player could tell about their progress.
    std::map<std::string, double> Read() const {
        return {
            {"gold", gold->Inventory.GetBalance()},
            {"points.record", points->GetBestRecord()},
            {"gate.rich", rich->IsOpen()},
            {"gate.ticket", ticket->IsOpen()},
            {"gate.any-key", anyKey->IsOpen()},
            {"gate.hundred", hundred->Gate().IsOpen()},
            {"mission.saver", saver->StorageItem.Get()},
            {"mission.hundred", hundred->StorageItem.Get()},
            {"mission.finisher", finisher->StorageItem.Get()},
            {"reward.bonus", bonus->StorageItem.Get()},
            {"reward.streak", streak->StorageItem.Get()},
            {"reward.streak-1", streak->Rewards()[0]->StorageItem.Get()},
            {"reward.streak-2", streak->Rewards()[1]->StorageItem.Get()},
            {"level.started", level->GetTimesStarted()},
            {"level.played", level->GetTimesPlayed()},
            {"level.completed", level->GetTimesCompleted()},
            {"level.fastest", level->StorageItem.GetFloat("time.fastest")},
            {"level.slowest", level->StorageItem.GetFloat("time.slowest")},
            {"level.last", level->StorageItem.GetFloat("time.last")},
            {"world.completed", world->IsCompleted()},
        };
    }
};

}  // namespace

class ProgressPersistenceTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        Engine();
        progress = Progress::Define();
    }
    void TearDown() override {
        std::error_code ec;
        for (auto& dir : extraDirs) std::filesystem::remove_all(dir, ec);
        ProgressTest::TearDown();
    }

    // A session of play touching every kind of progress.
    void Play() {
        Progress& p = progress;
        p.gold->Inventory.SetBalance(150);  // opens "rich", "any-key"; completes "saver" (+20)
        p.level->Start();
        Elapse(42.5);
        p.level->End(false);
        p.level->Start();
        p.points->Set(130);
        Elapse(31.25);
        p.level->End();  // record 130: "hundred" completes and gives the first of the streak
        p.world->SetCompleted(true);
    }

    // Quitting and starting the game: the store is reopened, the definitions are made anew.
    void Relaunch() {
        Restart();
        ResetCatalogue();
        progress = Progress::Define();
    }

    // The player picks up another device: an empty profile.
    void NewDevice() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qilaa-device-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        extraDirs.emplace_back(pattern);
        platform::PrefsStore::CloseDevice();
        platform::Profile::UseDir(pattern);
        ResetCatalogue();
        StorageItemsManager::DropCachedValues();
        progress = Progress::Define();
    }

    Progress progress;
    std::vector<std::filesystem::path> extraDirs;
};

TEST_F(ProgressPersistenceTest, EverythingReadsBackAfterARestart) {
    Play();
    const auto before = progress.Read();
    EXPECT_EQ(before.at("gold"), 171);
    EXPECT_EQ(before.at("mission.hundred"), 1);
    EXPECT_EQ(before.at("reward.streak-1"), 1);
    EXPECT_EQ(before.at("reward.streak-2"), 0);
    EXPECT_EQ(before.at("level.played"), 2);
    EXPECT_EQ(before.at("mission.finisher"), 1);
    EXPECT_NEAR(before.at("level.last"), 31.25, 1e-3);

    Relaunch();
    EXPECT_EQ(progress.Read(), before);
    EXPECT_EQ(progress.level->Status(), LevelStatus::Idle);
    // Open gates watch nothing: not the balance ("rich", "saver"), not the world ("finisher").
    EXPECT_FALSE(progress.gold->Inventory.OnBalanceChanged.HasHandlers());
    EXPECT_FALSE(progress.world->OnContainerCompleted.HasHandlers());

    // And it goes on from there: the counters continue, nothing is paid twice.
    progress.gold->Inventory.Increase(5);
    EXPECT_EQ(progress.gold->Inventory.GetBalance(), 176);
    progress.level->Start();
    Elapse(10);
    progress.level->End(true);
    EXPECT_EQ(progress.level->GetTimesPlayed(), 3);
    EXPECT_EQ(progress.level->GetFastestCompletionTime(), 10);
    EXPECT_EQ(progress.level->GetSlowestCompletionTime(), 31);
}

TEST_F(ProgressPersistenceTest, AnotherDeviceReadsTheSameAfterLoadingTheCloudSave) {
    Play();
    const auto before = progress.Read();
    const std::filesystem::path keeper = Dir() / "keeper.json";
    Tovaro::Storage::DummySynchronizer cloud(keeper);
    StorageItemsManager::SaveStackToServer(cloud);
    ASSERT_TRUE(std::filesystem::exists(keeper));

    NewDevice();
    const auto fresh = progress.Read();
    EXPECT_EQ(fresh.at("gate.rich"), 0);
    EXPECT_EQ(fresh.at("level.played"), 0);

    cloud.Load();
    EXPECT_EQ(progress.Read(), before) << "the objects already made read the loaded values";
    Relaunch();
    EXPECT_EQ(progress.Read(), before);
}

TEST_F(ProgressPersistenceTest, AGateClosedAgainByALoadWatchesAgain) {
    progress.gold->Inventory.SetBalance(150);
    ASSERT_TRUE(progress.rich->IsOpen());
    ASSERT_EQ(progress.saver->StorageItem.Get(), 1);

    // An older save in which the player had 10 gold and nothing done yet.
    const std::string older = Tovaro::Storage::WriteSavePayload({{Tovaro::Storage::StackType::Int, "gold", 10}});
    Tovaro::Storage::Synchronizer::ProccessLoadedValues(older, 1);
    EXPECT_EQ(progress.gold->Inventory.GetBalance(), 10);
    EXPECT_FALSE(progress.rich->IsOpen());
    EXPECT_FALSE(progress.saver->IsCompleted());

    progress.gold->Inventory.Increase(95);
    EXPECT_TRUE(progress.rich->IsOpen());
    EXPECT_TRUE(progress.anyKey->IsOpen());
    EXPECT_EQ(progress.saver->StorageItem.Get(), 1);
    EXPECT_EQ(progress.gold->Inventory.GetBalance(), 125) << "the loaded save had not paid the bonus yet";
}
