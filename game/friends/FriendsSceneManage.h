#pragma once
// The friends scene's controller: the friends list (refreshed every 15 seconds, retried
// after errors), one card per friend, the normal-or-double choice before a challenge, the
// help text, and the way back home. The scene needs a social-network login.
#include <functional>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/RectTransform.h"
#include "game/social/FriendsChallangeTypeUI.h"
#include "modules/baas/SocialRecords.h"

class FriendsSceneManage : public engine::Component {
public:
    // Seconds between two list requests, and before a retry after an error.
    static constexpr double RefreshSeconds = 15;
    static constexpr double RetrySeconds = 5;
    // Failed list requests in a row before the player is asked (ServiceNotAvailable, others).
    static constexpr int ServiceErrorTrials = 2;
    static constexpr int OtherErrorTrials = 4;

    // The running scene's controller, or null.
    static FriendsSceneManage* Instance();

    engine::ui::Color OnlineSprite{56, 176, 88, 255};
    engine::ui::Color BusySprite{236, 150, 40, 255};
    engine::ui::Color OfflineSprite{130, 138, 160, 255};
    engine::Handle<engine::GameObject> FriendsListObject;
    engine::Handle<engine::GameObject> NoFriendsFoundObject;
    engine::Handle<engine::GameObject> FetchingFriendsObject;
    // Builds one card's widgets under the given object and returns its script.
    std::function<class FriendUIScript&(engine::GameObject& card)> FriendCardTemplate;
    float CardHeight = 120;
    float FriendsUIOffset = 0;
    int GetFriendsTrials = 0;
    // The challenge type chosen last (true = double).
    bool AskingDoubleChallenge = false;
    engine::Handle<FriendsChallangeTypeUI> ChallengeTypePanel;

    void GetFriends();
    void onGotFriends(const Tovaro::BaaS::GetFriendsResult& result);
    void retryGetFriends();
    engine::Task<> GetFriendsAfterWhile(double delay);
    void AskForChallengeType(std::function<void()> action);
    void ShowDescription();

    // The card of the friend with this id, or null.
    FriendUIScript* CardOf(int id) const;

protected:
    void Awake() override;
    void Start() override;

private:
    void PlanGetFriends(double delay);
    void ShowListError(Tovaro::BaaS::Error error);

    engine::TaskHandle planned_;
};
