#pragma once
// The reference backend in this process on a loopback port, with its clock in the test's
// hands, for the timers and the cloud save end to end. Each test may switch between
// player profiles (a device store each) as two phones or a reinstall would.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "EngineLoop.h"
#include "modules/storage/StorageItemsManager.h"
#include "platform/PrefsStore.h"
#include "platform/Profile.h"
#include "server/api/Api.h"
#include "support/LoopbackBackend.h"

namespace Tovaro::BaaS::testing {

class CloudBackend : public EngineLoop {
protected:
    static inline testsupport::LoopbackBackend backend;
    static inline std::atomic<std::int64_t> serverNow{1'800'000'000};

    static void SetUpTestSuite() {
        if (backend.Start("qilaa-cloud-server")) backend->GetApi()->Context().now = [] { return serverNow.load(); };
    }
    static void TearDownTestSuite() { backend.Stop(); }

    void SetUp() override {
        EngineLoop::SetUp();
        ASSERT_TRUE(backend);
        ASSERT_TRUE(backend.PointClient());
        originalProfile_ = platform::Profile::Dir();
    }
    void TearDown() override {
        UseProfile(originalProfile_);
        for (const auto& dir : made_) std::filesystem::remove_all(dir);
        EngineLoop::TearDown();
    }

    // Switches the device store to the profile folder `name` of this test.
    void SwitchProfile(const std::string& name) {
        auto dir = std::filesystem::temp_directory_path() /
                   ("qilaa-cloud-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name);
        if (made_.insert(dir).second) std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        UseProfile(dir);
    }
    static void UseProfile(const std::filesystem::path& dir) {
        platform::PrefsStore::CloseDevice();
        platform::Profile::UseDir(dir);
        Storage::StorageItemsManager::DropCachedValues();
    }

    // Logs in as the account of a device (this profile's own device id when none is
    // named); later requests carry its token. Answers the account's player id.
    std::string LoginAs(const std::optional<std::string>& device) {
        LoginWithCustomIDRequest r;
        r.CustomId = device;
        auto login = Call<LoginResult>([&](auto cb) { API::LoginWithCustomID(r, cb); });
        EXPECT_TRUE(login && !login->isError) << (login ? login->ErrorDescription : "no reply");
        if (!login || login->isError) return {};
        EXPECT_EQ(API::PlayerToken(), login->Token);
        return login->PlayerID;
    }

private:
    std::filesystem::path originalProfile_;
    std::set<std::filesystem::path> made_;
};

}  // namespace Tovaro::BaaS::testing
