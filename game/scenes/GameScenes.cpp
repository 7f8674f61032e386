/*
 * Gives the scene manager a name and a build function for each scene, so that a scene can later be
 * made by name. The builders are passed as pointers and not called here. The home screen asks by
 * the same names whether a scene exists, so dropping the Map, Friends or LeaderBoard line also
 * takes its buttons off that screen.
 */
#include "game/scenes/GameScenes.h"

#include <string>

#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/scenes/CastleChallengeScene.h"
#include "game/scenes/FriendsScene.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/LeaderBoardScene.h"
#include "game/scenes/MainScene.h"
#include "game/scenes/MarketScene.h"
#include "game/scenes/MapScene.h"
#include "game/scenes/OnlineChallengeScene.h"
#include "game/scenes/PersistentFrame.h"
#include "game/scenes/PersonalChallengeScene.h"
#include "game/scenes/SettingsScene.h"
#include "game/scenes/SplashScene.h"
#include "game/shell/SceneLoader.h"
#include "modules/core/TovaroManager.h"

void GameScenes::RegisterAll(engine::SceneManager& scenes) {
    Tovaro::TovaroManager::RegisterTemplate(scenes);
    PersistentFrame::RegisterTemplates(scenes);
    // GameScenes::First has to match this name, since it says which scene opens the game. The
    // scenes after it take their names from SceneLoader's constants, copied into a std::string.
    scenes.RegisterScene(SplashScene::Name, &SplashScene::Build);
    scenes.RegisterScene(std::string(SceneLoader::Intro), &IntroScene::Build);
    scenes.RegisterScene(std::string(SceneLoader::Main), &MainScene::Build);
    scenes.RegisterScene(std::string(SceneLoader::PersonalChallange), &PersonalChallengeScene::Build);
    MarketScene::RegisterTemplates(scenes);
    scenes.RegisterScene(std::string(SceneLoader::Market), &MarketScene::Build);
    scenes.RegisterScene(std::string(SceneLoader::Settings), &SettingsScene::Build);
    scenes.RegisterScene(std::string(SceneLoader::Map), &MapScene::Build);
    scenes.RegisterScene(std::string(SceneLoader::CastleChallange), &CastleChallengeScene::Build);
    scenes.RegisterScene(std::string(SceneLoader::OnlineChallange), &OnlineChallengeScene::Build);
    scenes.RegisterScene(std::string(SceneLoader::Friends), &FriendsScene::Build);
    scenes.RegisterScene(std::string(SceneLoader::LeaderBoard), &LeaderBoardScene::Build);
}
