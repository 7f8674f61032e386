#include "game/shell/SceneLoader.h"

#include <string>

#include "engine/Engine.h"
#include "modules/store/InventoryItem.h"
#include "modules/store/StoreManager.h"
#include "platform/Log.h"

using platform::Log;

namespace {

template <class F, class... A>
void Call(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
}

}  // namespace

void SceneLoader::Awake() { Instance = engine::Handle<SceneLoader>(this); }

void SceneLoader::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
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

void SceneLoader::Load(std::string_view scene) {
    if (engine::Engine* e = engine::Engine::Current()) e->Scenes().LoadScene(scene);
}

void SceneLoader::GoToIntro() {
    if (CanLoad(Intro)) Load(Intro);
}

void SceneLoader::GoToMainScene() {
    if (!CanLoad(Main)) return;
    Call(GameState.SaveStatusToServer);
    Call(GameState.ResetStaticVariables);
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
    Call(GameState.EnterOnlineVSFriend, Friend);
    Load(OnlineChallange);
}

void SceneLoader::GoToOnlineChallangeVSStranger(const Tovaro::BaaS::player& Friend) {
    if (!CanLoad(OnlineChallange)) return;
    Call(GameState.EnterOnlineVSStranger, Friend);
    Load(OnlineChallange);
}

void SceneLoader::GoToCastleChallenge(const CastleInfo& castleinfo) {
    if (!CanLoad(CastleChallange)) return;
    Call(GameState.EnterCastleChallenge, castleinfo);
    Load(CastleChallange);
}

void SceneLoader::GoToOnlineChallange() {
    if (CanLoad(OnlineChallange)) Load(OnlineChallange);
}

void SceneLoader::GoToMap() {
    auto* gold = Tovaro::Store::StoreManager::GetInventoryItem("gold");
    if (!gold || gold->GetBalance() < MapMinimumGolds) {
        Call(GameState.Get10GoldsFirstToCompleteChallenge);
        return;
    }
    if (!CanLoad(Map)) return;
    Call(GameState.EnterMapVSRandom);
    Load(Map);
}

void SceneLoader::GoToLeaderBoard() {
    if (CanLoad(LeaderBoard)) Load(LeaderBoard);
}

void SceneLoader::Quit() {
    Log::Info("Let us Quit");
    if (engine::Engine* e = engine::Engine::Current()) e->Quit();
}
