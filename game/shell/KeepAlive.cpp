/*
 * Hands its owner to the engine's DontDestroyOnLoad when it wakes.
 */
#include "game/shell/KeepAlive.h"

#include "engine/Engine.h"

void KeepAlive::Awake() { GetEngine().DontDestroyOnLoad(Owner()); }
