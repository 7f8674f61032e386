#pragma once
// Matchmaking for the online match: puts the player into a two-player room (a random one
// from the map, or one whose name both friends compute alike), shows both intro cards,
// lets the master start the race on both phones with one call, and when nobody comes in
// time hands the match to the simulated opponent (or, against a friend, offers another
// try).
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Inspectable.h"
#include "engine/SceneInstance.h"
#include "engine/Task.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Text.h"
#include "modules/baas/NetworkRecords.h"
#include "network/Player.h"

class CompassHandler;
class OnlineChallengeCard;

class MultiplayerNetworkManager : public engine::Component, public engine::Inspectable {
public:
    static constexpr engine::SceneInstance<MultiplayerNetworkManager> Instance{};
    static constexpr int32_t MaxPlayers = 2;
    static constexpr float OwnIntroDelay = 0.6f;
    static constexpr float OpponentIntroDelay = 0.3f;
    // After the waiting time, an opponent already in the room gets this long (in turns)
    // for the start to arrive.
    static constexpr float StartGraceSeconds = 1;
    static constexpr int StartGraceTurns = 5;

    std::optional<NetworkHandler::Player> Opponent;
    bool isOpponentDiscconected = true;
    // Game time at which the opponent's intro card was last shown.
    double RaceIntroShowTime = 0;

    engine::Handle<engine::ui::Text> DebugTokenText;
    // The search screen's status line: it says when an opponent is found.
    engine::Handle<engine::ui::Text> StatusText;
    engine::Handle<OnlineChallengeCard> IntroPlayerCard;
    engine::Handle<OnlineChallengeCard> IntroOpponenetCard;
    engine::Handle<OnlineChallengeCard> OpponenetCard;
    engine::Handle<engine::ui::Text> CountDownText;
    engine::AudioClipRef PlayerEffectSound;
    engine::AudioClipRef FoundOpponentSound;

    // The needle turns while searching and comes to rest over this long once an
    // opponent's card is shown.
    static constexpr float CompassRestSeconds = 2;
    engine::Handle<CompassHandler> Compass;

    // "r." + the smaller base id + "_" + the larger: both friends compute the same name.
    static std::string FriendRoomName(int32_t a, int32_t b);

    void Init();
    void OpponentJoined(const NetworkHandler::Player& player);
    void SetOpponent(const NetworkHandler::Player& player);
    void showRacePlayersBeforeStart(const NetworkHandler::Player& player);
    void ShowNoOpponentFoundUI();
    // Seconds since the opponent's intro card was shown.
    double SinceRaceIntro() const;
    bool IsWaitingForOpponent() const { return waiting_.Running(); }

    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void JoinFriendRoom();
    void JoinRandomRoom();
    void OnJoinRandomRoom(const Tovaro::BaaS::JoinRoomResult& result);
    engine::Task<> WaitingTimeOut();
    engine::Task<> ShowOwnIntro();
    engine::Task<> ShowOpponentIntro(NetworkHandler::Player player);
    void PlayerDisconnected();
    void OpponentDisconnected(const std::optional<NetworkHandler::Player>& player);
    static bool MatchHasStarted();
    void OnStartRace();
    void TellMatchOfOpponent() const;

    engine::ScopedConnection joined_, dropped_, opponentLeft_, startRace_, aiStarting_;
    engine::TaskHandle waiting_;
    engine::TaskHandle ownIntro_;
    engine::TaskHandle opponentIntro_;
    // One "start_race" per search, however often the opponent is reported.
    bool raceSent_ = false;
    // Joins of an earlier search whose replies must not count.
    int search_ = 0;
};
