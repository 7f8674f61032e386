#pragma once
// Scene changes by name: each operation prepares the cross-scene state the next scene
// reads and replaces the current scene. A scene this build does not have is not
// entered: the loader logs an error and the player stays where they are.
#include <string_view>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SceneInstance.h"
#include "modules/baas/PlayerRecords.h"

struct CastleInfo;

class SceneLoader : public engine::Component {
public:
    static constexpr engine::SceneInstance<SceneLoader> Instance{};

    // Scene names.
    static constexpr std::string_view Intro = "intro";
    static constexpr std::string_view Main = "main";
    static constexpr std::string_view PersonalChallange = "personal_challange";
    static constexpr std::string_view CastleChallange = "castle_challange";
    static constexpr std::string_view OnlineChallange = "online_challange";
    static constexpr std::string_view Map = "map";
    static constexpr std::string_view Friends = "friends";
    static constexpr std::string_view LeaderBoard = "leaderboard";
    static constexpr std::string_view Market = "market";
    static constexpr std::string_view Settings = "settings";

    // What the navigation tells the game state (GameManagerScript) on the way to a
    // scene, as events of the run that the game state listens to while it lives.
    struct GameStateCalls {
        engine::Event<> SaveStatusToServer;
        engine::Event<> ResetStaticVariables;
        engine::Event<> Get10GoldsFirstToCompleteChallenge;
        // The online mode := VSFriend, OpponentFriend := friend.
        engine::Event<const Tovaro::BaaS::player&> EnterOnlineVSFriend;
        // The online mode := VSStranger, OpponentFriend := friend.
        engine::Event<const Tovaro::BaaS::player&> EnterOnlineVSStranger;
        // The online mode := VSRandom.
        engine::Event<> EnterMapVSRandom;
        // ChallenegeCastleInfo := castleinfo.
        engine::Event<const CastleInfo&> EnterCastleChallenge;
    };
    // The running engine's.
    static GameStateCalls& GameState();

    // Gold needed to open the map.
    static constexpr int MapMinimumGolds = 10;

    static void GoToIntro();
    static void GoToMainScene();
    static void GoToPersonalChallange();
    static void GoToMarket();
    static void GoToSettings();
    static void GoToFriendsScene();
    static void GoToOnlineChallangeVSFriend(const Tovaro::BaaS::player& Friend);
    static void GoToOnlineChallangeVSStranger(const Tovaro::BaaS::player& Friend);
    static void GoToCastleChallenge(const CastleInfo& castleinfo);
    static void GoToOnlineChallange();
    static void GoToMap();
    static void GoToLeaderBoard();
    static void Quit();

    // Whether this build can enter the scene; logs an error when it cannot.
    static bool CanLoad(std::string_view scene);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static void Load(std::string_view scene);
};
