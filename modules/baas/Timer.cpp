#include "modules/baas/Timer.h"

#include <algorithm>
#include <memory>

#include "modules/baas/API.h"
#include "modules/baas/TimersManager.h"
#include "modules/core/Utility.h"
#include "platform/Log.h"

namespace Tovaro {

Timer::Timer(std::string _Name, int32_t _DefaultDuration)
    : StorageItem("timer." + _Name), DefaultDuration(_DefaultDuration), name_(std::move(_Name)) {
    TimersManager::AddTimer(*this);
}

Timer::~Timer() {
    *alive_ = false;
    TimersManager::RemoveTimer(*this);
}

bool Timer::IsStarted() const { return StorageItem.IsPreviouslyStored(); }

void Timer::Start() {
    BaaS::StartTimerRequest request;
    request.Name = name_;
    request.Duration = DefaultDuration;
    std::weak_ptr<bool> alive = alive_;
    BaaS::API::StartTimer(request, [this, alive](const BaaS::StartTimerResult& result) {
        if (alive.expired() || result.isError) return;
        startTime_ = result.StartTime;
        StorageItem.SetInt("d", result.Duration);
        StorageItem.SetInt("start", startTime_);
        StorageItem.Save();
    });
}

int32_t Timer::GetDuration() { return IsStarted() ? StorageItem.GetInt("d") : DefaultDuration; }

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
    std::weak_ptr<bool> alive = alive_;
    BaaS::API::TimerCheckIn(request, [this, alive](const BaaS::TimerCheckInResult& result) {
        if (alive.expired()) return;
        if (result.isError) {
            platform::Log::Warning("OnTimerCheckIn {}", BaaS::ErrorName(result.Error));
            return;
        }
        StorageItem.Remove();
    });
}

}  // namespace Tovaro
