/*
 * Both requests are answered through callbacks that hold a handle to the timer, not a bare
 * pointer. A successful start reply writes the stored state from which the other methods work out
 * whether the timer runs and how long it has left; a successful check-in reply removes that state,
 * so the timer can be started again.
 */
#include "modules/baas/Timer.h"

#include <algorithm>
#include <memory>

#include "modules/baas/API.h"
#include "modules/baas/TimersManager.h"
#include "modules/core/Utility.h"
#include "platform/Log.h"

namespace Tovaro {

// StorageItem is declared before name_, so the key is built from _Name before _Name is moved from;
// keep that member order.
Timer::Timer(std::string _Name, int32_t _DefaultDuration)
    : StorageItem("timer." + _Name), DefaultDuration(_DefaultDuration), name_(std::move(_Name)) {
    TimersManager::AddTimer(*this);
}

Timer::~Timer() {
    EndLife();
    TimersManager::RemoveTimer(*this);
}

bool Timer::IsStarted() const { return StorageItem.IsPreviouslyStored(); }

void Timer::Start() {
    BaaS::StartTimerRequest request;
    request.Name = name_;
    request.Duration = DefaultDuration;
    BaaS::API::StartTimer(request, [self = engine::Handle<Timer>(this)](const BaaS::StartTimerResult& result) {
        Timer* timer = self.Get();
        if (!timer || result.isError) return;
        timer->startTime_ = result.StartTime;
        timer->StorageItem.SetInt("d", result.Duration);
        timer->StorageItem.SetInt("start", timer->startTime_);
        timer->StorageItem.Save();
    });
}

int32_t Timer::GetDuration() { return IsStarted() ? StorageItem.GetInt("d") : DefaultDuration; }

// With duration 60 and start 1000, a clock at 1045 gives 15, and from 1060 on the result stays 0.
// A timer that is not started also gives 0, which is why CanCheckIn tests IsStarted as well.
int32_t Timer::GetRemainingSeconds() {
    if (!IsStarted()) return 0;
    // In 64 bits: a stored start far off must not overflow the sum.
    const int64_t remaining = int64_t{GetDuration()} + StorageItem.GetInt("start") - Utility::GetTimeStamp();
    return static_cast<int32_t>(std::clamp<int64_t>(remaining, 0, INT32_MAX));
}

void Timer::CheckIn() {
    if (!CanCheckIn()) return;
    BaaS::TimerCheckInRequest request;
    request.Name = name_;
    BaaS::API::TimerCheckIn(request, [self = engine::Handle<Timer>(this)](const BaaS::TimerCheckInResult& result) {
        Timer* timer = self.Get();
        if (!timer) return;
        // On an error the stored state stays, so the check-in can be tried again.
        if (result.isError) {
            platform::Log::Warning("OnTimerCheckIn {}", BaaS::ErrorName(result.Error));
            return;
        }
        timer->StorageItem.Remove();
    });
}

}  // namespace Tovaro
