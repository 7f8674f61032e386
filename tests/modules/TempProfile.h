#pragma once
// Test fixture: every test gets a profile folder of its own (and so a fresh device
// store), removed afterwards. Restart() stands in for quitting and starting the game:
// the store is closed and the storage items' memory copies are forgotten.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "modules/storage/StorageItemsManager.h"
#include "platform/PrefsStore.h"
#include "platform/Profile.h"

class TempProfile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qilaa-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        platform::PrefsStore::CloseDevice();
        platform::Profile::UseDir(dir_);
        Tovaro::Storage::StorageItemsManager::DropCachedValues();
    }

    void TearDown() override {
        platform::PrefsStore::CloseDevice();
        Tovaro::Storage::StorageItemsManager::DropCachedValues();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void Restart() {
        platform::PrefsStore::CloseDevice();
        Tovaro::Storage::StorageItemsManager::DropCachedValues();
    }

    platform::PrefsStore& Store() { return platform::PrefsStore::Device(); }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};
