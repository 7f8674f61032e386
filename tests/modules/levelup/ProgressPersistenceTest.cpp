// Progress survives: every open gate, completed mission, given reward, level counter and
// world flag reads back the same after the game restarts, in a fresh process on the same
// profile, and on another device after the cloud save is loaded there.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "modules/levelup/ProgressFixture.h"
#include "modules/levelup/ProgressSession.h"
#include "modules/storage/DummySynchronizer.h"
#include "modules/storage/SavePayload.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/storage/Synchronizer.h"
#include "platform/PrefsStore.h"
#include "platform/Profile.h"

using namespace Tovaro::LevelUp;
using Tovaro::Storage::StorageItemsManager;
using progresstest::Progress;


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

    void Play() { progresstest::Play(progress, [this](double s) { Elapse(s); }); }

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

// The progress is played in a child process that ends without closing anything; this
// process, which never saw it in memory, reads it from the profile alone.
TEST_F(ProgressPersistenceTest, AFreshProcessOnTheSameProfileReadsTheSame) {
    platform::PrefsStore::CloseDevice();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        Play();
        std::string text;
        for (const auto& [key, value] : progress.Read()) {
            char line[128];
            std::snprintf(line, sizeof line, "%s %.17g\n", key.c_str(), value);
            text += line;
        }
        const bool sent = ::write(pipeFds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the playing process failed";

    std::map<std::string, double> played;
    std::istringstream lines(text);
    for (std::string key; lines >> key;) lines >> played[key];
    ASSERT_EQ(played.size(), progress.Read().size());
    EXPECT_EQ(played.at("gold"), 171);
    EXPECT_EQ(played.at("mission.hundred"), 1);

    Relaunch();
    EXPECT_EQ(progress.Read(), played);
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
