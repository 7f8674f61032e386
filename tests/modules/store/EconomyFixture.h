#pragma once
// Test fixture for the economy: a profile folder of its own, an engine of its own (on a
// manual clock, seed 7; or the fixture's own when it made one first) whose run state holds
// the catalogue, so every test starts empty, and the warnings logged during the test.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/RunServices.h"
#include "modules/TempProfile.h"
#include "modules/iap/TovaroIAPurchaser.h"
#include "modules/levelup/LevelUpState.h"
#include "modules/store/StoreState.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/store/StoreManager.h"
#include "platform/Log.h"

class EconomyTest : public TempProfile {
protected:
    void SetUp() override {
        TempProfile::SetUp();
        // A fixture that runs its own engine already has its run state there.
        if (engine::Engine::Current() == nullptr)
            engine_.emplace(engine::EngineOptions{.manualClock = true, .pollHttp = false, .seed = 7});
        platform::Log::SetStderr(false);
        sink_ = platform::Log::AddSink([this](platform::LogLevel level, std::string_view line) {
            if (level == platform::LogLevel::Warning) warnings.emplace_back(line);
            lines.emplace_back(line);
        });
    }

    void TearDown() override {
        platform::Log::RemoveSink(sink_);
        platform::Log::SetStderr(true);
        engine_.reset();
        TempProfile::TearDown();
    }

    // A new run: the catalogue, the progression and the purchaser are run state, so the
    // running engine drops them and the next use starts empty.
    static void ResetCatalogue() {
        auto& services = engine::RunningServices();
        services.Remove<Tovaro::IAP::IAPState>();
        services.Remove<Tovaro::LevelUp::LevelUpState>();
        services.Remove<Tovaro::Store::StoreState>();
    }

    engine::Engine& Engine() { return engine_ ? *engine_ : *engine::Engine::Current(); }
    // Real time moves on by this many seconds.
    void Elapse(double seconds) { Engine().Manual()->Advance(seconds); }

    bool Logged(std::string_view line) const {
        for (auto& l : lines)
            if (l == line) return true;
        return false;
    }

    std::vector<std::string> warnings;
    std::vector<std::string> lines;

private:
    std::size_t sink_ = 0;
    std::optional<engine::Engine> engine_;
};
