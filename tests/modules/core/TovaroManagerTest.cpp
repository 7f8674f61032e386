/*
 * Runs the manager singleton inside short engine runs to pin down when it exists, which run it
 * belongs to and how long its first-run answer holds. A test that wants an instance calls
 * StartGame first, because Instance returns null when no template has been registered for the run.
 * Time moves by hand through Step and RunFor, which makes tick counts exact. Values that must
 * outlast a run are read from the profile's device store.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Task.h"
#include "modules/TempProfile.h"
#include "modules/core/TovaroManager.h"
#include "modules/storage/StorageItemsManager.h"

using Tovaro::TovaroManager;

namespace {

engine::EngineOptions ManualClock() {
    engine::EngineOptions o;
    o.manualClock = true;
    o.pollHttp = false;
    o.seed = 1;
    return o;
}

class TovaroManagerTest : public TempProfile {
protected:
    // A run of the game: an engine of its own with the template registered.
    std::unique_ptr<engine::Engine> StartGame() {
        auto game = std::make_unique<engine::Engine>(ManualClock());
        TovaroManager::RegisterTemplate();
        game->Scenes().RegisterScene("main", [](engine::Scene&) {});
        game->Scenes().RegisterScene("map", [](engine::Scene&) {});
        return game;
    }
};

TEST_F(TovaroManagerTest, InstanceIsMadeOnceFromTheTemplateAndSurvivesSceneLoads) {
    auto game = StartGame();
    TovaroManager* manager = TovaroManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(TovaroManager::Instance(), manager);
    game->Step(0.1);
    EXPECT_EQ(manager->Owner().GetScene().Name(), engine::SceneManager::kPersistentSceneName);

    // Tasks that modules start on the manager keep running across scene changes.
    int ticks = 0;
    // The count comes in as a parameter because a coroutine frame keeps its parameters, while
    // captures would live in the closure object.
    auto counter = [](int& n) -> engine::Task<> {
        for (;;) {
            ++n;
            co_await engine::Wait(1.0);
        }
    };
    manager->StartTask(counter(ticks));
    game->Scenes().LoadScene("main");
    game->RunFor(2.5, 0.1);
    game->Scenes().LoadScene("map");
    game->RunFor(1.0, 0.1);
    EXPECT_EQ(TovaroManager::Instance(), manager);
    // The task counts once on starting, then after 1, 2 and 3 seconds. The two runs add up to 3.5
    // seconds, so four ticks; a lower count would mean a scene load had stopped it.
    EXPECT_EQ(ticks, 4);
}

TEST_F(TovaroManagerTest, WithoutTheTemplateThereIsNoInstance) {
    // Built directly instead of through StartGame, so RegisterTemplate is not called for this run.
    engine::Engine game(ManualClock());
    EXPECT_EQ(TovaroManager::Instance(), nullptr);
}

TEST_F(TovaroManagerTest, InstanceOfAFinishedRunIsNotHandedOut) {
    {
        auto game = StartGame();
        ASSERT_NE(TovaroManager::Instance(), nullptr);
    }
    auto game = StartGame();
    TovaroManager* fresh = TovaroManager::Instance();
    ASSERT_NE(fresh, nullptr);
    // Compares engines, not manager addresses, since a new manager could be allocated where the
    // old one was.
    EXPECT_EQ(&fresh->GetEngine(), game.get());
}

TEST_F(TovaroManagerTest, FirstRunIsTrueForTheWholeFirstRunOnly) {
    {
        auto game = StartGame();
        TovaroManager* manager = TovaroManager::Instance();
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->IsFirstRun());
        // Asked again because had_run is stored as 1 during this run, and that must not turn the
        // answer to false before the run ends.
        EXPECT_TRUE(manager->IsFirstRun());
        EXPECT_EQ(Store().GetInt("had_run"), 1);
        EXPECT_FALSE(Store().HasKey("stack.manager.bool")) << "had_run is never sent to the server";
    }
    Restart();
    auto game = StartGame();
    TovaroManager* manager = TovaroManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->IsFirstRun());
    EXPECT_FALSE(manager->IsFirstRun());
}

}  // namespace
