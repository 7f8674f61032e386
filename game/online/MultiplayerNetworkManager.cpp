/*
 * Runs the search for an opponent, from a fresh start to the moment the quiz is scheduled. Init
 * clears the last search and joins a room; the join reply fills Opponent and starts the waiting
 * task, while later arrivals, departures and the start call come in through the connections made
 * in Awake and Start. An opponent found in the reply and one who arrives later both go through
 * showRacePlayersBeforeStart, whose timestamp the start delay is counted from. Task handles hold
 * the timers, and a search number keeps late replies out.
 */
#include "game/online/MultiplayerNetworkManager.h"

#include <algorithm>
#include <charconv>

#include "engine/Engine.h"
#include "engine/RunServices.h"
#include "game/map/CompassHandler.h"
#include "game/online/AIPlayer.h"
#include "game/online/NetworkManualRPCs.h"
#include "game/online/OnlineChallengeCard.h"
#include "game/online/OnlineChallengeManager.h"
#include "game/online/OnlineDummyPlayers.h"
#include "game/online/OnlineMatchCalls.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/GameSettings.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/DialogsUI.h"
#include "network/Game.h"
#include "network/RPCHandler.h"
#include "platform/Log.h"

using NetworkHandler::Game;
using NetworkHandler::Player;
using NetworkHandler::RPCHandler;
using platform::Log;

namespace {

void PlaySound(const engine::AudioClipRef& clip) {
    if (auto* audio = AudioSourcesManager::Instance.Get(); audio && clip) audio->PlaySound(clip, 1);
}

}  // namespace

// Taking the smaller id first makes the argument order irrelevant: (12, 7) and (7, 12) both give
// "r.7_12".
std::string MultiplayerNetworkManager::FriendRoomName(int32_t a, int32_t b) {
    return "r." + std::to_string(std::min(a, b)) + "_" + std::to_string(std::max(a, b));
}

// Without a match object the answer is false, so callers act as they do during the search.
bool MultiplayerNetworkManager::MatchHasStarted() {
    const auto* match = OnlineChallengeManager::Instance.Get();
    return match && match->GameHasStarted;
}

// Callers change the two fields first and call this last, since the match receives what they hold
// at this moment.
void MultiplayerNetworkManager::TellMatchOfOpponent() const {
    if (auto* match = OnlineChallengeManager::Instance.Get()) match->OpponentChanged(Opponent, isOpponentDiscconected);
}

double MultiplayerNetworkManager::SinceRaceIntro() const { return GetEngine().Time().time - RaceIntroShowTime; }

void MultiplayerNetworkManager::Awake() {
    Instance.Set(*this);
    NetworkManualRPCs::RegisterHandlers();
    startRace_ = engine::RunService<OnlineMatchCalls>().StartRaceArrived.Add([this] { OnStartRace(); }, *this);
}

// "start_race": the match begins after the start delay, counted from the opponent's intro.
void MultiplayerNetworkManager::OnStartRace() {
    auto* match = OnlineChallengeManager::Instance.Get();
    if (!match) return;
    // A start re-sent after a lost reply must not begin the match again halfway through.
    if (match->GameHasStarted) {
        Log::Info("start_race: the match has started already");
        return;
    }
    // Before any intro was shown RaceIntroShowTime is 0, so the elapsed time is the whole game
    // time and, once that is past 3.5 s, the delay is the minimum.
    const float delay = NetworkManualRPCs::StartDelay(SinceRaceIntro());
    match->BeforeQuizStart();
    match->StartQuizAfterWhile(delay);
}

void MultiplayerNetworkManager::Start() {
    joined_ = RPCHandler::OnOpponentJoined.Add([this](const Player& player) { OpponentJoined(player); }, *this);
    dropped_ = RPCHandler::OnPlayerDissconnected.Add([this](const auto&) { PlayerDisconnected(); }, *this);
    opponentLeft_ = RPCHandler::OnOpponentDissconnected.Add(
        [this](const std::optional<Player>& player) { OpponentDisconnected(player); }, *this);
    // The simulated opponent signals its start; it is met like a joining player.
    if (auto* match = OnlineChallengeManager::Instance.Get())
        if (auto* ai = match->AIPlayer.Get())
            aiStarting_ = ai->OnRaceStarting.Add([this](const Player& player) {
                SetOpponent(player);
                showRacePlayersBeforeStart(player);
            }, *this);
    // Runs after the connections are made, so that an opponent brought in by its join is not
    // missed.
    Init();
    if (auto* text = DebugTokenText.Get()) text->SetText({});
}

void MultiplayerNetworkManager::OnDestroy() {
    waiting_.Stop();
    ownIntro_.Stop();
    opponentIntro_.Stop();
    Instance.Clear(*this);
}

// Starts a search from scratch, both when the scene starts and when the player chooses to try
// again, so everything the last search left behind is reset here.
void MultiplayerNetworkManager::Init() {
    // Join replies carry the number they were sent with: after a retry raises it from 1 to 2, a
    // reply still holding 1 is dropped.
    ++search_;
    Opponent.reset();
    isOpponentDiscconected = true;
    TellMatchOfOpponent();
    raceSent_ = false;
    // A timeout left over from the last search would cut the new one short.
    waiting_.Stop();
    // Still in the last match's room (its delayed leave pending): out of it first.
    if (Game::connected()) NetworkHandler::Room::LeaveCurrent();
    Game::Initialize();
    // Left true from an earlier room, this would let OpponentJoined send the start from a phone
    // that is not the new room's master.
    Game::player().isMasterClient = false;
    // While this is true OnStartRace ignores the start call and the timeout does nothing, so a new
    // search must clear it.
    if (auto* match = OnlineChallengeManager::Instance.Get()) match->GameHasStarted = false;
    // Both modes take their opponent from the session's OpponentFriend and meet in a named room.
    if (GameManagerScript::IsOnlineModeVSFriend() || GameManagerScript::IsOnlineModeVSStranger()) JoinFriendRoom();
    else JoinRandomRoom();
    ownIntro_.Stop();
    ownIntro_ = StartTask(ShowOwnIntro());
    if (auto* text = CountDownText.Get()) text->Owner().SetActive(false);
    if (auto* dummies = OnlineDummyPlayers::Instance.Get()) dummies->Play();
    if (auto* compass = Compass.Get()) compass->Rotate();
}

engine::Task<> MultiplayerNetworkManager::ShowOwnIntro() {
    if (auto* card = IntroPlayerCard.Get()) card->SetPlayer(Game::player().DisplayName, Game::player().Avatar);
    co_await engine::Wait(OwnIntroDelay);
    PlaySound(PlayerEffectSound);
}

void MultiplayerNetworkManager::JoinFriendRoom() {
    const auto& opponent = GameManagerScript::Session().OpponentFriend;
    int32_t other = 0;
    if (opponent) {
        const std::string& text = opponent->BaseId;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), other);
        // The whole text must be a number: "12a" parses as 12 but stops before the end, and is
        // refused.
        if (ec != std::errc() || end != text.data() + text.size()) {
            Log::Warning("The friend's base id \"{}\" is not a number", text);
            // from_chars has already written the 12 of "12a" here, so it is put back to 0 rather
            // than naming another player's room.
            other = 0;
        }
    }
    Tovaro::BaaS::JoinRoomRequest request;
    request.MaxPlayers = MaxPlayers;
    request.RoomName = FriendRoomName(Game::player().BaseId, other);
    request.Factor = OnlineChallengeManager::PrizeMultiplyFactor();
    // The reply may come after this component is gone or after another Init, so the callback holds
    // a handle and the search number and checks both.
    engine::Handle<MultiplayerNetworkManager> self(this);
    const int search = search_;
    Game::JoinRoom(request, [self, search](const Tovaro::BaaS::JoinRoomResult& result) {
        if (auto* network = self.Get(); network && network->search_ == search) network->OnJoinRandomRoom(result);
    });
}

void MultiplayerNetworkManager::JoinRandomRoom() {
    Tovaro::BaaS::JoinRoomRequest request;
    request.MaxPlayers = MaxPlayers;
    request.Factor = OnlineChallengeManager::PrizeMultiplyFactor();
    // No room name is given; the reply takes the same path as that of a named room.
    request.SceneBased = true;
    engine::Handle<MultiplayerNetworkManager> self(this);
    const int search = search_;
    Game::JoinRoom(request, [self, search](const Tovaro::BaaS::JoinRoomResult& result) {
        if (auto* network = self.Get(); network && network->search_ == search) network->OnJoinRandomRoom(result);
    });
}

// Takes the replies of both kinds of join. A failed join is only logged: the waiting task starts
// either way, so the player gets the no-opponent outcome once the time is up.
void MultiplayerNetworkManager::OnJoinRandomRoom(const Tovaro::BaaS::JoinRoomResult& result) {
    if (result.isError) {
        Log::Info("OnJoinRandomRoom.Error {}", Tovaro::BaaS::ErrorName(result.Error));
    } else {
        if (auto* text = DebugTokenText.Get()) text->SetText("#" + result.Token);
        if (Game::room()) {
            for (const Player& player : Game::room()->Players)
                if (player.Id != Game::player().Id && !Opponent) Opponent = player;
            TellMatchOfOpponent();
            // The opponent was in the room already, so the intro is shown from here. Sending the
            // start is left to OpponentJoined on the master's phone.
            if (Game::room()->Players.size() == 2 && Opponent) showRacePlayersBeforeStart(*Opponent);
        }
    }
    // The waiting time counts from the reply, not from the request.
    waiting_.Stop();
    waiting_ = StartTask(WaitingTimeOut());
}

void MultiplayerNetworkManager::OpponentJoined(const Player& player) {
    Log::Info("OpponentJoined #{}", player.Id);
    SetOpponent(player);
    // The opponent is remembered even when the room is not full yet, but with MaxPlayers 2 a list
    // of one player shows no intro and sends no start.
    if (!Game::room() || static_cast<int32_t>(Game::room()->Players.size()) < Game::room()->MaxPlayers) return;
    Log::Info("Let us race");
    showRacePlayersBeforeStart(player);
    if (Game::player().isMasterClient && !raceSent_) {
        raceSent_ = true;
        NetworkManualRPCs::startRace();
        if (auto* match = OnlineChallengeManager::Instance.Get()) match->CheckQueue();
    }
}

void MultiplayerNetworkManager::SetOpponent(const Player& player) {
    isOpponentDiscconected = false;
    Opponent = player;
    TellMatchOfOpponent();
    if (auto* card = OpponenetCard.Get()) card->SetPlayer(player.DisplayName, player.Avatar);
}

// Each call moves RaceIntroShowTime forward and restarts the intro task, so the start delay counts
// from the latest intro.
void MultiplayerNetworkManager::showRacePlayersBeforeStart(const Player& player) {
    RaceIntroShowTime = GetEngine().Time().time;
    if (auto* status = StatusText.Get()) status->SetText("تم العثور على خصم!");
    if (auto* objects = PermanentObjects::Instance.Get())
        if (auto* music = objects->BackgroundMusicSource.Get()) music->Pause();
    if (auto* compass = Compass.Get()) compass->SlowDown(CompassRestSeconds);
    opponentIntro_.Stop();
    opponentIntro_ = StartTask(ShowOpponentIntro(player));
}

// The player is taken by value: the coroutine keeps its own copy, while a reference could outlast
// the caller's object.
engine::Task<> MultiplayerNetworkManager::ShowOpponentIntro(Player player) {
    if (auto* dummies = OnlineDummyPlayers::Instance.Get()) dummies->Pause();
    if (auto* card = IntroOpponenetCard.Get()) card->SetPlayer(player.DisplayName, player.Avatar);
    co_await engine::Wait(OpponentIntroDelay);
    PlaySound(FoundOpponentSound);
}

engine::Task<> MultiplayerNetworkManager::WaitingTimeOut() {
    co_await engine::Wait(static_cast<float>(GameSettings::Get().WaitTimeToPlayVSAI));
    // An opponent in the room whose start is on its way: going to the simulated opponent
    // now would have the other phone race a player who is no longer there.
    for (int i = 0; i < StartGraceTurns && Game::connected() && Game::room() && Game::room()->Players.size() >= 2 &&
                    !MatchHasStarted();
         ++i)
        co_await engine::Wait(StartGraceSeconds);
    // Having no room counts as alone; one remaining player counts only while no match is running.
    const bool alone = !Game::room() || (Game::room()->Players.size() <= 1 && !MatchHasStarted());
    if (Game::connected() && alone) {
        Log::Info("Time is up, let us leave");
        NetworkHandler::Room::LeaveCurrent();
    }
    // The start of a match does not stop this task, so this check lets it end without effect in
    // that case.
    if (!MatchHasStarted()) ShowNoOpponentFoundUI();
}

void MultiplayerNetworkManager::ShowNoOpponentFoundUI() {
    // PlayerDisconnected can lead here while the wait is still running; stopping it keeps the
    // timeout from coming here a second time.
    waiting_.Stop();
    // A known player who is not a friend is also met in a named room, but when nobody comes that
    // mode goes to the simulated opponent like a random match.
    if (!GameManagerScript::IsOnlineModeVSFriend()) {
        // An opponent seen but never started with (it left, or its start never came)
        // leaves this phone in a room it no longer plays in.
        if (Game::connected()) NetworkHandler::Room::LeaveCurrent();
        // The room's token no longer names the match being played.
        if (auto* text = DebugTokenText.Get()) text->SetText({});
        if (auto* match = OnlineChallengeManager::Instance.Get())
            if (auto* ai = match->AIPlayer.Get()) ai->Enable();
        return;
    }
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return;
    // The dialog's button may be pressed after this component is gone, so it holds a handle
    // instead of this.
    engine::Handle<MultiplayerNetworkManager> self(this);
    dialogs->GetConfirmDialog()
        .SetText("لا يمكن إجراء هذا التحدي حالياً, الرجاء المحاولة مرةً أخرى")
        .SetGreenButtonText("أعد المحاولة")
        .GreenButtonOnClick([self] {
            if (auto* network = self.Get()) network->Init();
        })
        .SetRedButtonText("الرجوع")
        .RedButtonOnClick([] { SceneLoader::GoToFriendsScene(); })
        .Show();
}

// Before the match starts this ends the search at once instead of waiting for the timeout; during
// a match it changes nothing.
void MultiplayerNetworkManager::PlayerDisconnected() {
    if (!MatchHasStarted()) ShowNoOpponentFoundUI();
}

// Only the flag changes and Opponent is kept, so the match can still tell who left. The room is
// left here only during a match; before one, the waiting task decides. A missing player is logged
// as 0.
void MultiplayerNetworkManager::OpponentDisconnected(const std::optional<Player>& player) {
    Log::Info("OpponentDisconnected(); #{}", player ? player->Id : 0);
    isOpponentDiscconected = true;
    TellMatchOfOpponent();
    if (Game::room() && Game::room()->Players.size() == 1 && MatchHasStarted()) NetworkHandler::Room::LeaveCurrent();
}

// Gives the state by name for inspection: no opponent or no room reads as an empty string, an
// unknown name as nullopt.
std::optional<platform::Json> MultiplayerNetworkManager::Field(std::string_view name) const {
    if (name == "isOpponentDiscconected") return platform::Json(isOpponentDiscconected);
    if (name == "Opponent") return platform::Json(Opponent ? Opponent->DisplayName : std::string());
    if (name == "RaceIntroShowTime") return platform::Json(RaceIntroShowTime);
    if (name == "RoomToken") return platform::Json(Game::room() ? Game::room()->Token : std::string());
    if (name == "connected") return platform::Json(Game::connected());
    return std::nullopt;
}
