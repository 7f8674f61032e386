#pragma once
// Moves the synchronised storage items between the device and a save keeper (the
// backend, or a local file). Outcomes are announced through four events of the run; a
// loaded payload replaces every synchronised key on the device.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/RunServices.h"
#include "modules/baas/Error.h"
#include "modules/storage/CloudSaveState.h"

namespace Tovaro::Storage {

class Synchronizer {
public:
    Synchronizer() = default;
    Synchronizer(const Synchronizer&) = delete;
    Synchronizer& operator=(const Synchronizer&) = delete;
    // Lets go of a save under way that was sent through this keeper.
    virtual ~Synchronizer();

    // Names of the run's events (CloudSaveState), looked up at each use.
    static constexpr engine::ServiceEvent<CloudSaveState, &CloudSaveState::OnSaveSuccess> OnSaveSuccess{};
    static constexpr engine::ServiceEvent<CloudSaveState, &CloudSaveState::OnSaveError> OnSaveError{};
    static constexpr engine::ServiceEvent<CloudSaveState, &CloudSaveState::OnLoadSuccess> OnLoadSuccess{};
    static constexpr engine::ServiceEvent<CloudSaveState, &CloudSaveState::OnLoadError> OnLoadError{};

    // Sends the payload text; answers through OnSaveSuccess / OnSaveError. `Key` names
    // this save: a payload sent again after a lost reply carries the same key, so the
    // keeper can tell it from a new save.
    virtual void Save(std::string Value, std::string_view Key) = 0;
    // Fetches the keeper's payload and applies it with ProccessLoadedValues.
    virtual void Load() = 0;
    // Fetches the keeper's payload and version without applying them or raising the
    // load events; a keeper that cannot answers with an error.
    using Fetched = std::function<void(std::optional<BaaS::Error> error, std::string payload, int32_t Ver)>;
    virtual void Fetch(Fetched done);

    static void TriggerOnSaveError(BaaS::Error error);
    // Applies a loaded payload: every synchronised key is replaced by the payload's, the
    // pending change stacks are dropped and the data version becomes Ver + 1. A text that
    // is missing, not JSON or holds a group other than the four changes nothing.
    static void ProccessLoadedValues(std::string_view loadedString, int32_t Ver);
    // Applies a loaded payload under the device's unsent changes: the keys of the change
    // stacks keep their values and stay in their stacks, every other synchronised key is
    // replaced, and the data version becomes Ver + 1. False (nothing changed) for a
    // payload ProccessLoadedValues would refuse.
    static bool MergeLoadedValues(std::string_view loadedString, int32_t Ver);
};

}  // namespace Tovaro::Storage
