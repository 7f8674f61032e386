#pragma once
// Test fixture for the economy: a profile folder of its own, empty catalogue registries
// before and after each test, and the warnings logged during the test.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "modules/TempProfile.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/store/StoreManager.h"
#include "platform/Log.h"

class EconomyTest : public TempProfile {
protected:
    void SetUp() override {
        TempProfile::SetUp();
        ResetCatalogue();
        platform::Log::SetStderr(false);
        sink_ = platform::Log::AddSink([this](platform::LogLevel level, std::string_view line) {
            if (level == platform::LogLevel::Warning) warnings.emplace_back(line);
            lines.emplace_back(line);
        });
    }

    void TearDown() override {
        platform::Log::RemoveSink(sink_);
        platform::Log::SetStderr(true);
        ResetCatalogue();
        TempProfile::TearDown();
    }

    static void ResetCatalogue() {
        Tovaro::Store::StoreManager::ResetForTesting();
        Tovaro::LevelUp::LevelUpManager::ResetForTesting();
    }

    bool Logged(std::string_view line) const {
        for (auto& l : lines)
            if (l == line) return true;
        return false;
    }

    std::vector<std::string> warnings;
    std::vector<std::string> lines;

private:
    std::size_t sink_ = 0;
};
