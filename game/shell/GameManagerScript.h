#pragma once
// The game-wide state that outlives every scene: the flags that tell the next scene which
// match is entered (a lookup into the run's GameSession), the online wins, the current
// castle node and a few shared helpers (time stamps, elapsed-time texts, node numbers);
// also the replay poller and dialogs of incoming challenges
// (GameManagerScriptChallenges.cpp). Its collaborators do the rest: LoginFlow (what a
// login changes), CloudSaveLink (status saves and loads), PlayerData (what the backend's
// leaderboards read) and PictureDownloads (pictures from addresses).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SceneInstance.h"
#include "engine/ui/Image.h"
#include "game/shell/CloudSaveLink.h"
#include "game/shell/GameSession.h"
#include "game/shell/LoginFlow.h"
#include "game/shell/PictureDownloads.h"
#include "modules/baas/LoginRecords.h"
#include "modules/baas/PlayerRecords.h"
#include "modules/baas/SocialRecords.h"
#include "modules/social/PlatformType.h"
#include "modules/storage/IntStorageItem.h"
#include "modules/store/UpgradeVG.h"

class GameManagerScript : public engine::Component {
public:
    // Online wins minus online losses; the online challenge keeps it.
    Tovaro::Storage::IntStorageItem CumulativeOnlineWinsStorage{"cumulative_wins"};

    // Raised after every successful login handled by OnLogin.
    engine::Event<> OnPlayerLogin;
    static constexpr engine::SceneInstance<GameManagerScript> Instance{};

    // The run's state between scenes (which match is entered, against whom, the status
    // synchroniser): a lookup into the running engine's session.
    static GameSession& Session();
    // Which online match is being entered; set on the way into it, cleared on the way home.
    static bool IsOnlineModeVSFriend() { return Session().onlineMode == OnlineMode::VSFriend; }
    static bool IsOnlineModeVSStranger() { return Session().onlineMode == OnlineMode::VSStranger; }
    static bool IsOnlineModeVSRandom() { return Session().onlineMode == OnlineMode::VSRandom; }

    int CumulativeOnlineWins() { return CumulativeOnlineWinsStorage.Get(); }
    static bool IsConnectedToFacebook();
    // The node the player stands on: the equipped one of "CastleNodes", else its first.
    static Tovaro::Store::UpgradeVG* CurrentCastleNode();

    static void ResetStaticVariables();
    static std::string SplitIntoLines(std::string_view value, int charsCount);
    static int32_t GetTimeStamp();
    static void SaveStatusToServer();
    static void UpdatePlayerData();
    static void LoadStatusFromServer();
    static void SynchronizerOnLoadError(Tovaro::BaaS::Error error);
    static void SynchronizerOnLoadSuccess(int32_t Ver);
    static std::string Localize(std::string_view text);
    static bool IsArabic(std::string_view strCompare);
    // "node_3_7" -> 27: the node's running number on the whole path; 0 for other names.
    static int ConvertCastlenNameToOrder(std::string_view name);
    // The header's castle number follows the current node.
    static void RefreshHeaderCastleNumber();

    void OnLogin(const Tovaro::BaaS::LoginResult& result);
    void rewardVideoOnSuccess();
    void FillImageSpriteFromURL(engine::Handle<engine::ui::Image> imageObject, const std::string& url);
    // Minutes as "h ساعة m دقيقة" (days and hours from a day on).
    static std::string PrintSince(int value);
    void Get10GoldsFirstToCompleteChallenge();
    void ShareScreenShotOnFacebook();
    void OnShareScreenshotFailed(Tovaro::Social::PlatformType Type, const std::string& message);
    void OnShareScreenshotSuccess(Tovaro::Social::PlatformType Type);

    // ---- challenge requests
    // Checks made after the finish screen is gone before the replay polling gives up.
    static constexpr int ReplayChecksAfterFinish = 16;
    static constexpr std::string_view AcceptCaption = "قبول";
    static constexpr std::string_view RejectCaption = "رفض";

    // After an online match: looks every second for a replay challenge from the opponent,
    // without limit while the finish screen is shown, then up to the 16th check in all.
    void CheckForGameReplayRequest();
    engine::Task<> ReplayRequestPoll();
    void OnCheckForSomeChallange(const Tovaro::BaaS::CheckForSomeChallangeResult& result);
    // Accepts the challenge of GotChallengerData and goes into that match, whatever the
    // backend answers (the match's own waiting handles an absent challenger).
    static void AcceptChallenge();
    static void OnAcceptResult(const Tovaro::BaaS::RespondToAChallengeRequestResult& result);
    void RejectChallenge();
    void OnRejcetResult(const Tovaro::BaaS::RespondToAChallengeRequestResult& result);
    // Into the online match against Friend, who waits in the room both compute alike
    // (the stranger mode); nothing without a friend.
    static void GoToFriendChallenge(std::optional<Tovaro::BaaS::player> Friend);
    // The confirmation dialog of an incoming challenge with the challenger's card; its
    // green button accepts, its red one runs reject. GotChallengerData := challenger.
    void ShowChallengeDialog(const Tovaro::BaaS::player& challenger, std::string_view title, std::string_view text,
                             std::function<void()> reject);
    // Answers the challenge of GotChallengerData.
    static void RespondToChallenger(
        Tovaro::BaaS::ChallengeRequestType type,
        std::function<void(const Tovaro::BaaS::RespondToAChallengeRequestResult&)> then);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void RemoveShareHandlers();

    PictureDownloads pictures_{*this};
    LoginFlow login_{pictures_, OnPlayerLogin};
    CloudSaveLink cloudSave_;

    engine::ScopedConnection shareSuccess_;
    engine::ScopedConnection shareFailed_;
    engine::TaskHandle replayPoll_;
};
