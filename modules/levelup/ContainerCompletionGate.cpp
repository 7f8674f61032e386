/*
 * Watches one container's own completion event and force-opens the gate when the container ends
 * successfully.
 */
#include "modules/levelup/ContainerCompletionGate.h"

#include <utility>

#include "modules/levelup/Container.h"

namespace Tovaro::LevelUp {

ContainerCompletionGate::ContainerCompletionGate(std::string _Name, LevelUp::Container& container)
    : Gate(std::move(_Name)), container_(&container) {
    // Left to this constructor because Gate's could not yet dispatch to this class's
    // SubscribeToEvents.
    SubscribeUnlessOpen();
}

void ContainerCompletionGate::SubscribeToEvents() {
    watch_ = container_->OnContainerCompleted.Add([this](LevelUp::Container&, bool isCompleted) {
        if (isCompleted) ForceOpen();
    });
}

void ContainerCompletionGate::UnsubscribeFromEvents() { watch_.Disconnect(); }

}  // namespace Tovaro::LevelUp
