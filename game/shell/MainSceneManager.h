#pragma once
// The home screen's controller: the ways into every mode, the social-network buttons,
// the daily gift of gold, the count of free personal matches left and the exit question
// on the back key.
#include <cstdint>
#include <functional>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/SceneInstance.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/market/FreeGoldsAfterHour.h"
#include "modules/social/PlatformType.h"
#include "modules/social/SocialProfile.h"

namespace Tovaro::Store {
class InventoryItem;
}

class MainSceneManager : public engine::Component {
public:
    static constexpr engine::SceneInstance<MainSceneManager> Instance{};

    // Balance up to which the free-gold-after-an-hour widget is of use.
    static constexpr int32_t LowGoldsBalance = 9;

    engine::Handle<engine::GameObject> SignInWithAppleGO;
    engine::Handle<engine::GameObject> ConnectWithFacebook;
    engine::Handle<engine::GameObject> DisconnectFromFacebook;
    engine::Handle<engine::GameObject> ConnectWithFacebookInsideDialog;
    engine::Handle<engine::ui::Text> PersonalChallengeRemainingFreeText;
    bool IsCheckingForChallenges = false;
    engine::Handle<engine::ui::Button> FreeGolds;
    // The free-gold-after-an-hour widget, hidden once gold is above 9.
    engine::Handle<FreeGoldsAfterHour> HideFreeGoldsPerHour;
    int FreeGoldsDuration = 86400;

    void GoToPersonalChallange();
    void GoToOnlineChallange();
    static void SetPrizeFactor(int factor);
    void GoToDoubleOnlineChallange();
    void GoToFriendsChallenge();
    void GoToLeaderBoard();
    void GetFreeGolds();
    void LoginWithFacebook();
    void LogoutFromFacebook();
    void SignInWithApple();
    void pickCorrectFacebookButton();
    void ShowDialogToExit();
    void CloseGame();

    void Gold_OnBalanceChanged(Tovaro::Store::InventoryItem& item, int32_t Amount);
    void HideFreeGoldsButtonIfNeeded(Tovaro::Store::InventoryItem& item, int32_t Amount);
    void OnFacebookLogin(Tovaro::Social::PlatformType Type, const Tovaro::Social::SocialProfile& Profile);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void StartChallengesPoller();
    void RemoveLoginHandlers();
    void RemoveAppleHandlers();
    void SetFreeGoldsInteractable(bool on);
    // A tap on the greyed-out daily gift: when the next one comes, counting down.
    void ExplainFreeGoldsWait();
    engine::Task<> EnableFreeGoldsAfter(double seconds);

    engine::ScopedConnection back_;
    engine::ScopedConnection lowGolds_;
    engine::ScopedConnection giftGolds_;
    engine::ScopedConnection loginSuccess_;
    engine::ScopedConnection loginCancelled_;
    engine::ScopedConnection loginFailed_;
    engine::ScopedConnection logout_;
    engine::ScopedConnection appleSuccess_;
    engine::ScopedConnection appleError_;
    engine::ScopedConnection appleState_;
    engine::TaskHandle freeGoldsTimer_;
    engine::TaskHandle explaining_;
};
