#pragma once
// A progression touching every kind of gate, mission, reward, level and world, defined
// as the game defines it at every launch, a session of play over it, and a reading of
// everything a player could tell about their progress. The persistence tests compare
// readings across restarts, processes and cloud loads.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "modules/levelup/ContainerCompletionMission.h"
#include "modules/levelup/CurrencyBalanceGate.h"
#include "modules/levelup/CurrencyBalanceMission.h"
#include "modules/levelup/GatesList.h"
#include "modules/levelup/Level.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/RecordMission.h"
#include "modules/levelup/ScheduleGate.h"
#include "modules/levelup/Score.h"
#include "modules/levelup/ScoreTemplate.h"
#include "modules/levelup/SequenceReward.h"
#include "modules/levelup/VirtualCurrencyReward.h"
#include "modules/levelup/World.h"
#include "modules/store/StoreManager.h"
#include "modules/store/VirtualCurrency.h"

namespace progresstest {

using namespace Tovaro::LevelUp;
using Tovaro::Store::StoreManager;
using Tovaro::Store::VirtualCurrency;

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


// A session of play touching every kind of progress; `elapse` moves the engine's real
// time on by that many seconds.
inline void Play(Progress& p, const std::function<void(double)>& elapse) {
    p.gold->Inventory.SetBalance(150);  // opens "rich", "any-key"; completes "saver" (+20)
    p.level->Start();
    elapse(42.5);
    p.level->End(false);
    p.level->Start();
    p.points->Set(130);
    elapse(31.25);
    p.level->End();  // record 130: "hundred" completes and gives the first of the streak
    p.world->SetCompleted(true);
}

}  // namespace progresstest
