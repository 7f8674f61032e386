#pragma once
// The reference backend started in the test process on a loopback port, over a data
// folder of its own that is removed when it stops. A suite keeps one in a static and
// starts it in SetUpTestSuite, so the tests of a suite share one database; a start that
// fails is a test failure and leaves it empty, which each test's SetUp then asserts on.
// It reads like the server it holds: `backend->BaseUrl()`, `ASSERT_TRUE(backend)`.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "modules/baas/API.h"
#include "server/Server.h"

namespace testsupport {

class LoopbackBackend {
public:
    // Over "<stem>-<pid>" in the temp folder, emptied first: the tests' processes run
    // side by side, a leftover of an earlier run of this one does not count.
    bool Start(const std::string& stem, unsigned threads = 2) {
        auto dir = std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        return StartIn(dir, threads);
    }

    // Over a folder the caller made.
    bool StartIn(const std::filesystem::path& dir, unsigned threads = 2) {
        Stop();
        dataDir_ = dir;
        server_ = std::make_unique<server::Server>();
        server::ServerOptions options;
        options.dataDir = dataDir_;
        options.threads = threads;
        options.sandbox = true;
        if (!server_->Start(options)) {
            ADD_FAILURE() << "reference backend did not start: " << server_->Error();
            server_.reset();
            return false;
        }
        return true;
    }

    void Stop() {
        if (server_) server_->Stop();
        server_.reset();
        if (!dataDir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dataDir_, ec);
        }
        dataDir_.clear();
    }

    // The game's backend client sends its requests here from now on.
    bool PointClient() const { return server_ && Tovaro::BaaS::API::SetBaseURL(server_->BaseUrl()); }

    explicit operator bool() const { return server_ != nullptr; }
    server::Server* operator->() const { return server_.get(); }
    server::Server& operator*() const { return *server_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }

private:
    std::unique_ptr<server::Server> server_;
    std::filesystem::path dataDir_;
};

}  // namespace testsupport
