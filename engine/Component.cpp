/*
 * Passes a component's requests on to its owner and the owner's SceneManager; before it is
 * attached, SetEnabled only records the flag and Destroy does nothing.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/SceneManager.h"

namespace engine {

Component::~Component() = default;

Engine& Component::GetEngine() const { return owner_->GetEngine(); }

const std::string& Component::Name() const { return owner_->Name(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_) owner_->World().RefreshComponent(*this);
}

void Component::Destroy() {
    if (owner_) owner_->World().Destroy(*this);
}

}  // namespace engine
