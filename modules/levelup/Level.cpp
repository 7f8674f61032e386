/*
 * Runs a level through start, pause, resume and end, and keeps its counts and completion times in
 * one stored record. Start and End do nothing in the wrong state, so each play is counted once. A
 * successful end works out the duration, updates the times and saves the record before it tells
 * the level listeners, then the container's, then the missions.
 */
#include "modules/levelup/Level.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/Engine.h"
#include "modules/levelup/Gate.h"
#include "modules/levelup/Mission.h"
#include "platform/Log.h"

namespace Tovaro::LevelUp {

namespace {
constexpr const char* kStarted = "started";
constexpr const char* kPlayed = "played";
constexpr const char* kCompleted = "completed";
constexpr const char* kFastest = "time.fastest";
constexpr const char* kSlowest = "time.slowest";
constexpr const char* kLast = "time.last";

// Stored times may arrive from a cloud load, so out-of-range values are clamped rather
// than converted (which would be undefined).
int32_t WholeSeconds(float seconds) {
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    // NaN fails both comparisons below and would reach the cast, so it is caught first. An
    // ordinary 83.9 becomes 83.
    if (std::isnan(seconds)) return 0;
    if (seconds >= kLimit) return INT32_MAX;
    if (seconds <= -kLimit) return INT32_MIN;
    return static_cast<int32_t>(seconds);
}

// Counts read back from a cloud load can be anything; they stop at the top.
void Count(Storage::DictionaryStorageItem& record, const char* member) {
    const int32_t now = record.GetInt(member);
    record.SetInt(member, now < INT32_MAX ? now + 1 : now);
}
}  // namespace

Level::Level(std::string _Name) : Container(std::move(_Name)), StorageItem("level." + Name) {}

Level::Level(std::string _Name, LevelUp::Gate& _Gate)
    : Container(std::move(_Name), &_Gate), StorageItem("level." + Name) {}

double Level::RealtimeSinceStartup() {
    if (const engine::Engine* e = engine::Engine::Current()) return e->GetClock().Now();
    // Without an engine (tools) a steady clock of our own still measures real time.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An ended or completed level may start again; only a running or paused one is refused.
bool Level::CanStart() {
    if (IsOngoing()) return false;
    return Gate == nullptr || Gate->IsOpen();
}

void Level::Start() {
    if (!CanStart()) return;
    // Set before the listeners run, so a listener that calls Start again is turned away by
    // CanStart.
    status_ = LevelStatus::Running;
    // Counted in memory; written with the record when the level ends.
    Count(StorageItem, kStarted);
    LevelUpEvents::TriggerOnLevelStarted(*this);
    StartingStartTime = RealtimeSinceStartup();
    const auto missions = Missions;
    for (Mission* mission : missions) mission->ParentLevelIsStarted(*this);
}

void Level::Pause() {
    if (status_ != LevelStatus::Running) return;
    StartingPauseTime = RealtimeSinceStartup();
    status_ = LevelStatus::Paused;
}

void Level::Resume() {
    if (status_ != LevelStatus::Paused) return;
    status_ = LevelStatus::Running;
    // Pauses add up: one of 5 seconds and one of 15 leave 20 to take off at the end.
    TotalPauseTime += RealtimeSinceStartup() - StartingPauseTime;
}

void Level::End(bool isCompleted) {
    if (!IsOngoing()) return;
    Count(StorageItem, kPlayed);
    if (isCompleted) {
        status_ = LevelStatus::Completed;
        Count(StorageItem, kCompleted);
        // Started at 100, paused from 130 to 150 and ended at 190, the level lasted 190 - 100 - 20
        // = 70 seconds.
        const float duration = static_cast<float>(RealtimeSinceStartup() - StartingStartTime - TotalPauseTime);
        const float fastest = StorageItem.GetFloat(kFastest);
        // A fastest time of 0 means none is recorded yet. With 60 fastest and 65 slowest, a run of
        // 70 leaves the first and raises the second to 70.
        if (fastest == 0 || fastest >= duration) StorageItem.SetFloat(kFastest, duration);
        if (duration >= StorageItem.GetFloat(kSlowest)) StorageItem.SetFloat(kSlowest, duration);
        StorageItem.SetFloat(kLast, duration);
    } else {
        status_ = LevelStatus::Ended;
    }
    StorageItem.Save();
    LevelUpEvents::TriggerOnLevelEnded(*this, isCompleted);
    SetCompleted(isCompleted);
    const auto missions = Missions;
    for (Mission* mission : missions) mission->ParentLevelIsEnded(*this);
    TotalPauseTime = 0;
}

void Level::End() {
    bool isCompleted = true;
    // The loop goes on after the first unready mission so that each one is logged. A level without
    // primary missions counts as completed.
    for (Mission* mission : Missions) {
        if (mission->IsPrimary() && !mission->IsReadyToComplete()) {
            platform::Log::Info("{} is primary and not completed", mission->Name);
            isCompleted = false;
        }
    }
    End(isCompleted);
}

void Level::Restart() {
    // An ongoing level is counted as played but not completed; for an idle one this does nothing
    // and Restart is a plain Start.
    End(false);
    Start();
}

int32_t Level::GetTimesStarted() { return StorageItem.GetInt(kStarted); }
int32_t Level::GetTimesPlayed() { return StorageItem.GetInt(kPlayed); }
int32_t Level::GetTimesCompleted() { return StorageItem.GetInt(kCompleted); }
int32_t Level::GetFastestCompletionTime() { return WholeSeconds(StorageItem.GetFloat(kFastest)); }
int32_t Level::GetSlowestCompletionTime() { return WholeSeconds(StorageItem.GetFloat(kSlowest)); }
int32_t Level::GetLastCompletionTime() { return WholeSeconds(StorageItem.GetFloat(kLast)); }

}  // namespace Tovaro::LevelUp
