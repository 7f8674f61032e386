/*
 * Checks the preference store through its public calls: values are written with one PrefsStore,
 * then read back through the same object, a reopened one, or one opened after a child process was
 * killed. Fixture tests get a folder of their own, and inner braces close one store before the
 * next opens the same file, because a second store on an open file is refused. Failures that a
 * return value doesn't show are caught by a log sink, which has to be removed before the vector it
 * fills goes out of scope. The device test works on process-wide state instead, so it closes the
 * device store before and after its work.
 */
#include "platform/PrefsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Profile.h"
#include "support/TempDir.h"

namespace {

using platform::PrefsStore;

class PrefsStoreTest : public ::testing::Test {
protected:
    testutil::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order. This is only a path; no file exists until a test or a store creates one.
    std::filesystem::path file = dir.Path() / "prefs.sqlite";
};

// A key has one slot that remembers its type. A getter of another type gives its own default and
// converts nothing: the int 7 read as a float is 0.0f, not 7.0f, and the text "x" read as an int
// is 0.
TEST_F(PrefsStoreTest, AbsentKeysAndOtherTypesReadTheDefaults) {
    PrefsStore store(file);
    EXPECT_TRUE(store.Persistent());
    EXPECT_EQ(store.GetInt("none"), 0);
    EXPECT_EQ(store.GetFloat("none"), 0.0f);
    EXPECT_EQ(store.GetString("none"), "");
    // A missing int and a stored 0 read the same, so HasKey is the way to tell them apart.
    EXPECT_FALSE(store.HasKey("none"));

    store.SetInt("i", 7);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "x");
    EXPECT_EQ(store.GetFloat("i"), 0.0f);
    EXPECT_EQ(store.GetString("i"), "");
    EXPECT_EQ(store.GetInt("f"), 0);
    EXPECT_EQ(store.GetString("f"), "");
    EXPECT_EQ(store.GetInt("s"), 0);
    EXPECT_EQ(store.GetFloat("s"), 0.0f);

    // A write of another type replaces the slot.
    store.SetString("i", "now text");
    EXPECT_EQ(store.GetInt("i"), 0);
    EXPECT_EQ(store.GetString("i"), "now text");
}

TEST_F(PrefsStoreTest, ValuesSurviveReopenExactly) {
    const std::string arabic = "قلعة الأسئلة";
    // The length is given because the constructor that takes just a pointer would stop at the NUL
    // and keep "a" alone, and the test would then prove nothing about embedded NULs.
    const std::string withNul("a\0b", 3);
    {
        PrefsStore store(file);
        store.SetInt("min", std::numeric_limits<int32_t>::min());
        store.SetInt("max", std::numeric_limits<int32_t>::max());
        store.SetInt("zero", 0);
        // 0.1f has no exact binary form, so a store that rounded it on the way to disk would fail
        // the plain equality check after reopening.
        store.SetFloat("tenth", 0.1f);
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.SetFloat("inf", -std::numeric_limits<float>::infinity());
        store.SetString("arabic", arabic);
        store.SetString("nul", withNul);
        store.SetString("empty", "");
        // The key contains both kinds of quote and a piece of SQL. It must be handled as data: the
        // value has to come back under exactly this key, with the other entries still in place.
        store.SetString("key with 'quotes' \"; DROP TABLE prefs; --", "v");
    }
    PrefsStore store(file);
    EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int32_t>::max());
    // Zero and the empty string equal the defaults, so reading them would pass even if they had
    // been lost. HasKey proves that they were stored.
    EXPECT_TRUE(store.HasKey("zero"));
    EXPECT_EQ(store.GetFloat("tenth"), 0.1f);
    // NaN is unequal to itself, so EXPECT_EQ could not pass here even for a correct round trip.
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    EXPECT_EQ(store.GetFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(store.GetString("arabic"), arabic);
    EXPECT_EQ(store.GetString("nul"), withNul);
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("key with 'quotes' \"; DROP TABLE prefs; --"), "v");
}

TEST_F(PrefsStoreTest, DeleteKeyAndDeleteAllPersist) {
    {
        PrefsStore store(file);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetString("c", "3");
        EXPECT_TRUE(store.DeleteKey("a"));
        // Deleting a key that isn't there counts as success: the result tells whether the store
        // worked, not whether something was removed.
        EXPECT_TRUE(store.DeleteKey("never-there"));
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("a"), 0);
    }
    {
        PrefsStore store(file);
        // Reopening separates a deletion that reached the file from one that only changed what the
        // first object answered.
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        EXPECT_TRUE(store.DeleteAll());
    }
    PrefsStore store(file);
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
    store.SetInt("b", 5);  // still usable after clearing
    EXPECT_EQ(store.GetInt("b"), 5);
}

TEST_F(PrefsStoreTest, NestedTransactionCommitsWhenOutermostEnds) {
    {
        PrefsStore store(file);
        {
            PrefsStore::Transaction outer(store);
            store.SetInt("gold", 100);
            {
                // The inner transaction ends at its own brace while the outer one is still open,
                // so its end must not close the outer one. Both writes are checked after
                // reopening.
                PrefsStore::Transaction inner(store);
                store.SetString("stack", "{\"V\":[\"gold\"]}");
            }
            EXPECT_EQ(store.GetInt("gold"), 100);  // our own writes are visible at once
        }
        // This write follows the end of both transactions. If the nesting were counted wrongly and
        // one stayed open, it could be missing after the reopen below.
        store.SetInt("after", 1);  // back to one commit per write
    }
    PrefsStore store(file);
    EXPECT_EQ(store.GetInt("gold"), 100);
    EXPECT_EQ(store.GetString("stack"), "{\"V\":[\"gold\"]}");
    EXPECT_EQ(store.GetInt("after"), 1);
}

TEST_F(PrefsStoreTest, SecondStoreOnAnOpenFileIsRefusedNotShared) {
    PrefsStore first(file);
    first.SetInt("gold", 5);
    std::vector<std::string> errors;
    // Added after the first store has opened and written, so the errors collected come from
    // opening the second one.
    auto sink = platform::Log::AddSink([&](platform::LogLevel level, std::string_view line) {
        if (level == platform::LogLevel::Error) errors.emplace_back(line);
    });
    PrefsStore second(file);
    platform::Log::RemoveSink(sink);
    // The refused store still constructs without throwing; Persistent is how a caller learns that
    // its writes won't reach the file.
    EXPECT_FALSE(second.Persistent());
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find(file.string()), std::string::npos);
    // The file was in use, not broken: it stays where it is, untouched.
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos);
    }
    EXPECT_EQ(first.GetInt("gold"), 5);
}

TEST(PrefsDeviceTest, DeviceStoreLivesInTheProfileFolder) {
    testutil::TempDir dir;
    platform::Profile::UseDir(dir.Path() / "p");
    // Drops a device store that an earlier test in this process may have opened, so the next
    // Device call opens one under the folder just chosen. Without it, Path could still name the
    // old place.
    PrefsStore::CloseDevice();
    PrefsStore::Device().SetInt("k", 3);
    EXPECT_EQ(PrefsStore::Device().Path(), dir.Path() / "p" / "prefs.sqlite");
    PrefsStore::CloseDevice();
    EXPECT_EQ(PrefsStore::Device().GetInt("k"), 3);
    // Closed before dir is destroyed, so that no open store is left on a file in a removed folder.
    PrefsStore::CloseDevice();
}

// Runs work in a child process that signals through a pipe when it is at the point of
// interest, then kills it with SIGKILL: nothing gets a chance to flush or clean up.
void KillChildAfter(const std::function<void()>& work) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Each side closes the pipe end it doesn't use. The child keeps the writing end and sends
        // a single byte once work has returned.
        close(fds[0]);
        work();
        char ready = 'r';
        // _exit ends the child without running destructors or the rest of the test program, which
        // fork has copied into it.
        if (write(fds[1], &ready, 1) != 1) _exit(2);
        // Wait to be killed; give up on our own if the parent never does.
        for (int i = 0; i < 1000; ++i) usleep(10000);
        // Reached after 1000 sleeps of 10 ms, about ten seconds. A normal exit makes WIFSIGNALED
        // false in the parent, so it can't pass for a kill.
        _exit(3);
    }
    // While the parent held a writing end, read would never see the end of the pipe, and a child
    // that died before its byte would leave the parent waiting for good.
    close(fds[1]);
    char got = 0;
    // Blocks until the child is ready (1) or has died without writing (0). The result is checked
    // only after the kill and waitpid, so a failing check leaves no child behind.
    ssize_t n = read(fds[0], &got, 1);
    close(fds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(n, 1) << "child never reached the kill point";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST_F(PrefsStoreTest, WriteSurvivesKillRightAfterItReturns) {
    KillChildAfter([&] {
        // Static so that no destructor closes the store before the kill.
        static std::optional<PrefsStore> store;
        // Opened after the fork, inside the child, so the parent never holds this store and can
        // open the file itself afterwards. The kill ends the process, not the system, so this
        // shows survival of a crash, not of a power cut.
        store.emplace(file);
        store->SetInt("gold", 250);
        store->SetString("name", "لاعب");
        store->SetFloat("f", 1.5f);
        store->DeleteKey("absent");
    });
    PrefsStore store(file);
    EXPECT_EQ(store.GetInt("gold"), 250);
    EXPECT_EQ(store.GetString("name"), "لاعب");
    EXPECT_EQ(store.GetFloat("f"), 1.5f);
}

TEST_F(PrefsStoreTest, KillInsideTransactionKeepsNeitherWrite) {
    {
        PrefsStore store(file);
        // A committed starting value. Reading 10 later shows that the transaction was undone; a
        // lost file would read 0 and a leaked write 99.
        store.SetInt("gold", 10);
    }
    KillChildAfter([&] {
        static std::optional<PrefsStore> store;
        static std::optional<PrefsStore::Transaction> tx;
        store.emplace(file);
        // Kept in a static so that the transaction is still open when the kill comes; a local one
        // would end with the lambda, before the ready byte is sent.
        tx.emplace(*store);
        store->SetInt("gold", 99);
        store->SetString("stack.manager.int", "{\"V\":[\"gold\"]}");
    });
    PrefsStore store(file);
    EXPECT_EQ(store.GetInt("gold"), 10);
    EXPECT_FALSE(store.HasKey("stack.manager.int"));
}

// Garbage, and an empty file (before, an empty one was silently taken as a new store:
// the progress was gone with no copy and no word in the log).
TEST_F(PrefsStoreTest, CorruptFileIsMovedAsideAndAFreshStoreWorks) {
    const std::string garbage = "not a database at all " + std::string(8192, '\x5a');
    for (const std::string& damaged : {garbage, std::string()}) {
        // Names the failing round by its size: 8214 bytes for the garbage (22 of text and 8192 of
        // filler), 0 for the empty file.
        SCOPED_TRACE(damaged.size());
        // Clears what the previous round left, above all its moved-aside copy, which would make
        // the count of such files below 2 instead of 1.
        for (auto& e : std::filesystem::directory_iterator(dir.Path())) std::filesystem::remove(e.path());
        { std::ofstream(file, std::ios::binary) << damaged; }

        std::vector<std::string> errors;
        auto sink = platform::Log::AddSink([&](platform::LogLevel level, std::string_view line) {
            if (level == platform::LogLevel::Error) errors.emplace_back(line);
        });
        {
            PrefsStore store(file);
            EXPECT_TRUE(store.Persistent());
            EXPECT_FALSE(store.HasKey("x"));
            store.SetInt("x", 4);
        }
        platform::Log::RemoveSink(sink);

        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find(file.string()), std::string::npos) << errors.front();

        std::vector<std::filesystem::path> aside;
        for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
            if (e.path().filename().string().starts_with("prefs.sqlite.corrupt-")) aside.push_back(e.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream in(aside.front(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, damaged);  // the old bytes are untouched

        PrefsStore store(file);
        EXPECT_EQ(store.GetInt("x"), 4);
    }
}

// A new store never shows as an empty file, even to a game killed in its first open: it
// is made beside its place and moved in with its table. A half-made one left by such a
// kill is not the store and goes at the next open.
TEST_F(PrefsStoreTest, ANewStoreIsNeverAnEmptyFile) {
    { std::ofstream(file.string() + ".new", std::ios::binary) << ""; }
    std::vector<std::string> errors;
    auto sink = platform::Log::AddSink([&](platform::LogLevel level, std::string_view line) {
        if (level == platform::LogLevel::Error) errors.emplace_back(line);
    });
    {
        PrefsStore store(file);
        EXPECT_TRUE(store.Persistent());
        // Measured while the store is open and before the first SetInt, so the size can only come
        // from the store's creation.
        EXPECT_GT(std::filesystem::file_size(file), 0u) << "the table is in the file from the start";
        store.SetInt("x", 4);
    }
    platform::Log::RemoveSink(sink);
    // The streamed part is evaluated only when the check fails, and then errors holds at least one
    // entry, so front() is valid.
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(std::count(names.begin(), names.end(), "prefs.sqlite.new"), 0);
    EXPECT_EQ(PrefsStore(file).GetInt("x"), 4);
}

TEST_F(PrefsStoreTest, UnusableFolderFallsBackToMemoryWithAnError) {
    // A path below a regular file can never be created.
    { std::ofstream(dir.Path() / "blocker") << "x"; }
    std::vector<std::string> errors;
    auto sink = platform::Log::AddSink([&](platform::LogLevel level, std::string_view line) {
        if (level == platform::LogLevel::Error) errors.emplace_back(line);
    });
    PrefsStore store(dir.Path() / "blocker" / "prefs.sqlite");
    platform::Log::RemoveSink(sink);
    EXPECT_FALSE(store.Persistent());
    EXPECT_FALSE(errors.empty());
    // Writes still succeed and read back within this object, so callers need no separate path when
    // the disk can't be used.
    EXPECT_TRUE(store.SetInt("a", 1));
    EXPECT_EQ(store.GetInt("a"), 1);
}

}  // namespace
