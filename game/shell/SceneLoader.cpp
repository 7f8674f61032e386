/*
 * Changes scenes in a fixed order: check that the target exists, raise the events that prepare the
 * game state, then load. The check comes first because those events alter shared state, which must
 * stay as it is when the player remains in the current scene.
 */
#include "game/shell/SceneLoader.h"

#include <string>

#include "engine/Engine.h"
#include "engine/RunServices.h"
#include "modules/store/InventoryItem.h"
#include "modules/store/StoreManager.h"
#include "platform/Log.h"

using platform::Log;

SceneLoader::GameStateCalls& SceneLoader::GameState() { return engine::RunService<GameStateCalls>(); }

void SceneLoader::Awake() { Instance.Set(*this); }

void SceneLoader::OnDestroy() {
    Instance.Clear(*this);
}

bool SceneLoader::CanLoad(std::string_view scene) {
    engine::Engine* e = engine::Engine::Current();
    if (!e) {
        Log::Error("SceneLoader: no engine to load \"{}\"", scene);
        return false;
    }
    if (!e->Scenes().HasScene(scene)) {
        Log::Error("SceneLoader: the scene \"{}\" is not part of this build; staying in \"{}\"",
                   scene, e->ActiveSceneName());
        return false;
    }
    return true;
}

// Does not repeat the scene check, so callers run CanLoad first.
void SceneLoader::Load(std::string_view scene) {
    if (engine::Engine* e = engine::Engine::Current()) e->Scenes().LoadScene(scene);
}

void SceneLoader::GoToIntro() {
    if (CanLoad(Intro)) Load(Intro);
}

void SceneLoader::GoToMainScene() {
    if (!CanLoad(Main)) return;
    // The save is raised before the reset, so its listeners run while the static variables still
    // hold the values of the scene being left.
    GameState().SaveStatusToServer.Invoke();
    GameState().ResetStaticVariables.Invoke();
    Load(Main);
}

void SceneLoader::GoToPersonalChallange() {
    if (CanLoad(PersonalChallange)) Load(PersonalChallange);
}

void SceneLoader::GoToMarket() {
    if (CanLoad(Market)) Load(Market);
}

void SceneLoader::GoToSettings() {
    if (CanLoad(Settings)) Load(Settings);
}

void SceneLoader::GoToFriendsScene() {
    if (CanLoad(Friends)) Load(Friends);
}

void SceneLoader::GoToOnlineChallangeVSFriend(const Tovaro::BaaS::player& Friend) {
    if (!CanLoad(OnlineChallange)) return;
    // The opponent is handed over before the load, so the next scene can read it from its start.
    GameState().EnterOnlineVSFriend.Invoke(Friend);
    Load(OnlineChallange);
}

void SceneLoader::GoToOnlineChallangeVSStranger(const Tovaro::BaaS::player& Friend) {
    if (!CanLoad(OnlineChallange)) return;
    GameState().EnterOnlineVSStranger.Invoke(Friend);
    Load(OnlineChallange);
}

void SceneLoader::GoToCastleChallenge(const CastleInfo& castleinfo) {
    if (!CanLoad(CastleChallange)) return;
    GameState().EnterCastleChallenge.Invoke(castleinfo);
    Load(CastleChallange);
}

// Raises no event, unlike the calls that name an opponent, so the online mode stays as it was last
// set.
void SceneLoader::GoToOnlineChallange() {
    if (CanLoad(OnlineChallange)) Load(OnlineChallange);
}

void SceneLoader::GoToMap() {
    // Gold is checked before the scene. With 9 gold, or no gold item at all, the event asks for
    // more and the player stays; with 10 the map opens. Nothing is deducted here.
    auto* gold = Tovaro::Store::StoreManager::GetInventoryItem("gold");
    if (!gold || gold->GetBalance() < MapMinimumGolds) {
        GameState().Get10GoldsFirstToCompleteChallenge.Invoke();
        return;
    }
    if (!CanLoad(Map)) return;
    GameState().EnterMapVSRandom.Invoke();
    Load(Map);
}

void SceneLoader::GoToLeaderBoard() {
    if (CanLoad(LeaderBoard)) Load(LeaderBoard);
}

void SceneLoader::Quit() {
    Log::Info("Let us Quit");
    if (engine::Engine* e = engine::Engine::Current()) e->Quit();
}
