#pragma once
// A playable container: started, paused, resumed and ended, counting starts, plays and
// completions and keeping the fastest, slowest and last completion times under
// "level.<name>". Times come from the engine's real-time clock, so pausing game time
// does not stop them; the level's own pauses are taken off.
#include <cstdint>
#include <string>

#include "modules/levelup/Container.h"
#include "modules/storage/DictionaryStorageItem.h"

namespace Tovaro::LevelUp {

enum class LevelStatus { Idle = 0, Running = 1, Paused = 2, Ended = 3, Completed = 4 };

class Level : public Container {
public:
    explicit Level(std::string _Name);
    Level(std::string _Name, LevelUp::Gate& _Gate);

    // Members "started", "played", "completed" and "time.fastest", "time.slowest",
    // "time.last" (seconds).
    Storage::DictionaryStorageItem StorageItem;
    // Seconds of real time since the app started. Kept as doubles so that a long session
    // does not round the durations.
    double StartingStartTime = 0;
    double StartingPauseTime = 0;
    double TotalPauseTime = 0;

    LevelStatus Status() const { return status_; }

    bool CanStart();
    // Ignored while running or paused, or while the gate is shut.
    void Start();
    void Pause();
    void Resume();
    // Ends an ongoing level (an open pause counts as play time); ignored otherwise.
    void End(bool isCompleted);
    // Completed unless a primary mission is not ready.
    void End();
    void Restart();

    int32_t GetTimesStarted();
    int32_t GetTimesPlayed();
    int32_t GetTimesCompleted();
    // Whole seconds, the fraction dropped.
    int32_t GetFastestCompletionTime();
    int32_t GetSlowestCompletionTime();
    int32_t GetLastCompletionTime();

    // The engine clock's reading (seconds since the engine started).
    static double RealtimeSinceStartup();

private:
    bool IsOngoing() const { return status_ == LevelStatus::Running || status_ == LevelStatus::Paused; }

    LevelStatus status_ = LevelStatus::Idle;
};

}  // namespace Tovaro::LevelUp
