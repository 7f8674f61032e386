/*
 * Finds a component's services through its own engine, not the running one.
 */
#include "engine/SceneInstance.h"

#include "engine/Component.h"
#include "engine/Engine.h"

namespace engine {

Services& ServicesOf(const Component& component) { return component.GetEngine().GetServices(); }

}  // namespace engine
