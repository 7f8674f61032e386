#pragma once
// A named score: the value of the current attempt (memory only) and the stored best
// record under "score.<name>".
#include <string>

#include "modules/levelup/LevelUpEvents.h"
#include "modules/storage/FloatStorageItem.h"

namespace Tovaro::LevelUp {

class ScoreTemplate;

class Score {
public:
    Score(const ScoreTemplate& _Template, std::string _Name);
    virtual ~Score();
    Score(const Score&) = delete;
    Score& operator=(const Score&) = delete;

    // Per-score listeners, run after the store-wide ones.
    ScoreChange OnScoreNewRecord;
    ScoreChange OnScoreTempUpdate;

    virtual std::string ToString() const { return name_; }
    const std::string& GetName() const { return name_; }
    const ScoreTemplate& Template() const { return *template_; }
    float Record() { return StorageItem.Get(); }
    float GetBestRecord() { return StorageItem.Get(); }
    float GetTemp() const { return Temp; }

    void Set(float val);
    void Increase() { Set(Temp + 1); }
    void Increase(float val) { Set(Temp + val); }
    // Equal to the record is never a new record.
    bool IsTempNewRecord();
    // Stores Temp as the record when it beats it, then starts a new attempt.
    void Save();
    // Back to the initial value, silently.
    void Reset();

    float Temp = 0;
    Storage::FloatStorageItem StorageItem;

private:
    const ScoreTemplate* template_;
    std::string name_;
};

}  // namespace Tovaro::LevelUp
