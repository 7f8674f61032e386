// A game killed in the middle of a burst of saves: the store must open cleanly and every
// synchronised key it holds must be recorded in its change stack, or the next cloud save
// would silently leave it out.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "modules/TempProfile.h"
#include "modules/storage/BoolStorageItem.h"
#include "modules/storage/DictionaryStorageItem.h"
#include "modules/storage/IntStorageItem.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/storage/StringStorageItem.h"

using namespace Tovaro::Storage;

namespace {

constexpr int kSavesPerChild = 400;

std::string Key(int round, int i, const char* kind) {
    return "burst." + std::to_string(round) + "." + std::to_string(i) + "." + kind;
}

// The child: saves items of every kind, one byte down the pipe after each, until killed.
[[noreturn]] void SaveBurst(int round, int progress) {
    for (int i = 0; i < kSavesPerChild; ++i) {
        IntStorageItem number(Key(round, i, "int"));
        number.Set(i).Save();
        BoolStorageItem flag(Key(round, i, "bool"));
        flag.Set(i % 2 == 0).Save();
        StringStorageItem text(Key(round, i, "string"));
        text.Set(std::string(static_cast<std::size_t>(i % 50), 'x')).Save();
        DictionaryStorageItem record(Key(round, i, "dict"));
        record.SetInt("d", i);
        record.Save();
        const char tick = 1;
        if (::write(progress, &tick, 1) != 1) break;
    }
    ::_exit(0);
}

class SynchronizerKillTest : public TempProfile {};

TEST_F(SynchronizerKillTest, KilledBurstsLeaveAConsistentStore) {
    platform::PrefsStore::CloseDevice();
    const int killAfter[] = {0, 1, 3, 8, 17, 31, 55, 90};
    int round = 0;
    for (int ticks : killAfter) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            SaveBurst(round, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // Wait for the child's progress (it ends by itself if it is never killed), then
        // kill it in the middle of whatever save comes next.
        char tick;
        for (int seen = 0; seen < ticks && ::read(pipeFds[0], &tick, 1) == 1; ++seen) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(pipeFds[0]);
        ++round;
    }

    Restart();
    auto& store = Store();
    EXPECT_TRUE(store.Persistent());
    for (const auto& entry : std::filesystem::directory_iterator(Dir()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
            << "the store was found corrupt and moved aside: " << entry.path();

    auto stack = [](StackType type) {
        std::vector<std::string> keys = StorageItemsManager::StackStorage(type).Get();
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const auto ints = stack(StackType::Int), bools = stack(StackType::Bool), strings = stack(StackType::String);
    auto recorded = [](const std::vector<std::string>& keys, const std::string& key) {
        return std::binary_search(keys.begin(), keys.end(), key);
    };
    int stored = 0;
    for (int r = 0; r < round; ++r) {
        for (int i = 0; i < kSavesPerChild; ++i) {
            const struct {
                std::string key;
                const std::vector<std::string>& stack;
            } kinds[] = {{Key(r, i, "int"), ints}, {Key(r, i, "bool"), bools}, {Key(r, i, "string"), strings},
                         {Key(r, i, "dict"), strings}};
            for (const auto& k : kinds) {
                const bool present = store.HasKey(k.key);
                stored += present;
                // Value and stack entry land in one commit: both or neither.
                EXPECT_EQ(present, recorded(k.stack, k.key)) << k.key;
            }
        }
    }
    EXPECT_GT(stored, 0) << "no child got as far as a save";
}

}  // namespace
