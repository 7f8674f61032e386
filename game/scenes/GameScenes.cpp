#include "game/scenes/GameScenes.h"

#include <string>

#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/PersistentFrame.h"
#include "game/scenes/SplashScene.h"
#include "game/shell/SceneLoader.h"
#include "modules/core/TovaroManager.h"

// Scenes whose builders are still on their way are registered once their files exist,
// so every build has exactly the scenes it can show.
#if __has_include("game/scenes/MainScene.h")
#include "game/scenes/MainScene.h"
#define QILAA_HAS_MAIN_SCENE 1
#endif
#if __has_include("game/scenes/PersonalChallengeScene.h")
#include "game/scenes/PersonalChallengeScene.h"
#define QILAA_HAS_PERSONAL_CHALLENGE_SCENE 1
#endif

void GameScenes::RegisterAll(engine::SceneManager& scenes) {
    Tovaro::TovaroManager::RegisterTemplate(scenes);
    PersistentFrame::RegisterTemplates(scenes);
    scenes.RegisterScene(SplashScene::Name, &SplashScene::Build);
    scenes.RegisterScene(std::string(SceneLoader::Intro), &IntroScene::Build);
#ifdef QILAA_HAS_MAIN_SCENE
    scenes.RegisterScene(std::string(SceneLoader::Main), &MainScene::Build);
#endif
#ifdef QILAA_HAS_PERSONAL_CHALLENGE_SCENE
    scenes.RegisterScene(std::string(SceneLoader::PersonalChallange), &PersonalChallengeScene::Build);
#endif
}
