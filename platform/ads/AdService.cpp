/*
 * Keeps one shared service; Current fills an empty slot with a sandbox, so setting null brings a
 * new one on the next call.
 */
#include "platform/ads/AdService.h"

#include "platform/ads/SandboxAdService.h"

namespace platform::ads {
namespace {

std::shared_ptr<AdService>& Slot() {
    static std::shared_ptr<AdService> service;
    return service;
}

}  // namespace

std::shared_ptr<AdService> AdService::Current() {
    auto& s = Slot();
    if (!s) s = std::make_shared<SandboxAdService>();
    return s;
}

void AdService::SetCurrent(std::shared_ptr<AdService> service) { Slot() = std::move(service); }

}  // namespace platform::ads
