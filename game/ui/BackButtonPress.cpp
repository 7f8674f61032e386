/*
 * Ties the engine's back input to BackKey for this component's life.
 */
#include "game/ui/BackButtonPress.h"

#include "engine/Engine.h"

void BackButtonPress::Awake() { BackKey::Get().Listen(GetEngine().GetInput(), *this); }
