#pragma once
// Clips the children of its object to the object's rectangle, as a scroll view clips its
// content: a panel with one keeps what it holds inside it while it zooms or grows.
#include "engine/Component.h"

namespace engine::ui {

class RectMask : public Component {};

}  // namespace engine::ui
