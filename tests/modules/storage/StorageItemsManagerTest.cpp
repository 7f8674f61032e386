/*
 * Covers the registry of live storage items and the four change stacks, which record the keys that
 * were saved. Constructing an item registers it and destroying it takes it out again, even during
 * process exit. Saving an item adds its key once to the stack for its stored type, and that stack
 * is written to the store immediately. The stacks and the data version are storage items too, but
 * are kept out of the stacks.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "modules/TempProfile.h"
#include "modules/storage/BoolStorageItem.h"
#include "modules/storage/DictionaryStorageItem.h"
#include "modules/storage/IntStorageItem.h"
#include "modules/storage/StorageItemsManager.h"

using namespace Tovaro::Storage;
using Strings = std::vector<std::string>;

namespace {

class StorageItemsManagerTest : public TempProfile {};

// Constant-initialised, so its destructor is registered at start-up, before the registry
// exists, and runs after everything made later at exit, as a module singleton's would.
std::unique_ptr<BoolStorageItem> itemOutlivingEverything;

// Searches by address, so two items with the same key are still told apart.
bool Registered(const StorageItem* item) {
    const auto& items = StorageItemsManager::StorageItems();
    return std::find(items.begin(), items.end(), item) != items.end();
}

TEST_F(StorageItemsManagerTest, AnItemDestroyedLastAtExitStillUnregistersCleanly) {
    Restart();  // the child must not close the parent's store
    // Static destructors run only when a process really exits, so a child does that and the parent
    // judges it by its exit status.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        itemOutlivingEverything = std::make_unique<BoolStorageItem>("late");
        // std::exit is needed here: _exit would skip the static destructors and the test would
        // check nothing.
        std::exit(0);  // every static destructor runs, this item's last
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A crash in a destructor ends the child by a signal, and its exit code means something only
    // once WIFEXITED holds.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
}

TEST_F(StorageItemsManagerTest, ManagerItemsAreLocalOnlyAndRegistered) {
    StorageItem* own[] = {&StorageItemsManager::DataVersion(), &StorageItemsManager::IntStackStorage(),
                          &StorageItemsManager::FloatStackStorage(), &StorageItemsManager::BoolStackStorage(),
                          &StorageItemsManager::StringStackStorage()};
    Strings names;
    for (StorageItem* item : own) {
        // If a stack were pushed like other items, saving it would record its own key as a change
        // to be sent.
        EXPECT_FALSE(item->PushToStack) << item->Name;
        EXPECT_TRUE(Registered(item)) << item->Name;
        names.push_back(item->Name);
    }
    EXPECT_EQ(names, (Strings{"data.ver", "stack.manager.int", "stack.manager.float", "stack.manager.bool",
                              "stack.manager.string"}));
    EXPECT_EQ(StorageItemsManager::DataVersion().Get(), 0);
    StorageItemsManager::DataVersion().Set(3).Save();
    EXPECT_EQ(Store().GetInt("data.ver"), 3);
    // Using the stacks above wrote nothing, and saving the version, although it is an int, pushed
    // no key.
    EXPECT_FALSE(Store().HasKey("stack.manager.int"));
}

TEST_F(StorageItemsManagerTest, RegistryKeepsConstructionOrderAndForgetsDestroyedItems) {
    auto first = std::make_unique<IntStorageItem>("first");
    auto second = std::make_unique<DictionaryStorageItem>("second");
    auto third = std::make_unique<BoolStorageItem>("third");
    const auto& items = StorageItemsManager::StorageItems();
    // Items registered earlier, such as the manager's own, may come before these, so only the tail
    // of the registry is compared.
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ((std::vector<StorageItem*>(items.end() - 3, items.end())),
              (std::vector<StorageItem*>{first.get(), second.get(), third.get()}));
    second.reset();
    // The reference taken above shows the removal without being fetched again, but the iterators
    // have to be taken anew because the registry has shrunk.
    EXPECT_EQ((std::vector<StorageItem*>(items.end() - 2, items.end())),
              (std::vector<StorageItem*>{first.get(), third.get()}));
    // Walking the registry after items went away touches only live ones.
    for (StorageItem* item : StorageItemsManager::StorageItems()) EXPECT_FALSE(item->ToString().empty());
}

TEST_F(StorageItemsManagerTest, PushesAppendOnceAndSaveTheStackAtOnce) {
    StorageItemsManager::PushToIntStack("gold");
    StorageItemsManager::PushToIntStack("diamonds");
    // The key is already in the stack, so this push adds nothing and gold keeps its place ahead of
    // diamonds.
    StorageItemsManager::PushToIntStack("gold");
    StorageItemsManager::PushToFloatStack("f");
    StorageItemsManager::PushToBoolStack("remove_ads");
    StorageItemsManager::PushToStringStack("s");
    EXPECT_EQ(Store().GetString("stack.manager.int"), R"({"V":["gold","diamonds"]})");
    EXPECT_EQ(Store().GetString("stack.manager.float"), R"({"V":["f"]})");
    EXPECT_EQ(Store().GetString("stack.manager.bool"), R"({"V":["remove_ads"]})");
    EXPECT_EQ(Store().GetString("stack.manager.string"), R"({"V":["s"]})");
}

TEST_F(StorageItemsManagerTest, StacksPersistAcrossARestartAndKeepDeduplicating) {
    {
        // This save puts gold in the stored int stack before the restart, and the scope ends the
        // item so that a new one is built afterwards.
        IntStorageItem gold("gold");
        gold.Set(10).Save();
    }
    Restart();
    IntStorageItem gold("gold");
    IntStorageItem diamonds("diamonds");
    diamonds.Save();
    // Although diamonds is saved first after the restart, gold stays ahead of it: the reloaded
    // stack already holds gold, and saving it again neither moves nor repeats it.
    gold.Save();
    EXPECT_EQ(StorageItemsManager::IntStackStorage().Get(), (Strings{"gold", "diamonds"}));
}

TEST_F(StorageItemsManagerTest, ClearAndRemoveStacks) {
    StorageItemsManager::PushToIntStack("a");
    StorageItemsManager::PushToBoolStack("b");
    // Clearing writes an empty list for all four stacks, including the float and string ones that
    // were given no key here.
    StorageItemsManager::ClearStacks();
    for (auto* stack : {&StorageItemsManager::IntStackStorage(), &StorageItemsManager::FloatStackStorage(),
                        &StorageItemsManager::BoolStackStorage(), &StorageItemsManager::StringStackStorage()}) {
        EXPECT_EQ(Store().GetString(stack->Name), R"({"V":[]})") << stack->Name;
    }
    // Gives the int stack an entry again, so that the count at the end shows RemoveStacks emptying
    // the list in memory as well as deleting the stored key.
    StorageItemsManager::PushToIntStack("a");
    StorageItemsManager::RemoveStacks();
    for (const char* key : {"stack.manager.int", "stack.manager.float", "stack.manager.bool", "stack.manager.string"}) {
        EXPECT_FALSE(Store().HasKey(key)) << key;
    }
    EXPECT_EQ(StorageItemsManager::IntStackStorage().Count(), 0u);
}

}  // namespace
