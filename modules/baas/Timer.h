#pragma once
// A named countdown whose start the backend decides: started there, remembered on the
// device (so it survives restarts and synchronises), counted down on the device clock
// and settled by a check-in at the backend once the time is up.
#include <cstdint>
#include <string>

#include "engine/Handle.h"
#include "modules/storage/DictionaryStorageItem.h"

namespace Tovaro {

// Trackable: replies that come after the timer is gone find its handle empty.
class Timer : public engine::Trackable {
public:
    // Registers the timer with TimersManager; the timer must outlive its entry there.
    Timer(std::string _Name, int32_t _DefaultDuration);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const std::string& Name() const { return name_; }
    // From the last start reply; 0 until then (not kept across restarts).
    int32_t StartTime() const { return startTime_; }

    // "timer.<name>": "d" the duration and "start" the start time, both as the backend
    // returned them. The key exists exactly while the timer is started.
    Storage::DictionaryStorageItem StorageItem;
    int32_t DefaultDuration;

    bool IsStarted() const;
    bool CanStart() const { return !IsStarted(); }
    // Asks the backend to start the timer with DefaultDuration; an error changes nothing.
    void Start();
    int32_t GetDuration();
    int32_t GetRemainingSeconds();
    bool CanCheckIn() { return IsStarted() && GetRemainingSeconds() == 0; }
    // When the time is up: settles the timer at the backend and forgets it here.
    void CheckIn();

private:
    std::string name_;
    int32_t startTime_ = 0;
};

}  // namespace Tovaro
