/*
 * Requests the intro scene on start and keeps no state.
 */
#include "game/shell/SplashSceneManager.h"

#include "game/shell/SceneLoader.h"

void SplashSceneManager::Start() { SceneLoader::GoToIntro(); }
