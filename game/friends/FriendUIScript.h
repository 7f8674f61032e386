#pragma once
// One friend's card in the friends scene: picture, name and online state, the challenge
// button (a normal or double challenge to an available friend, an alert to an absent
// one), the wait for the friend's answer, and the social network's invitation.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "modules/baas/SocialRecords.h"
#include "modules/social/PlatformType.h"

class FriendUIScript : public engine::Component {
public:
    // Seconds between two questions about the friend's answer.
    static constexpr double ResponsePollSeconds = 5;

    Tovaro::BaaS::Friend Opponent;
    int Id = 0;
    engine::Handle<engine::ui::Image> Image;
    engine::Handle<engine::ui::Text> Fullname;
    engine::Handle<engine::ui::Button> ChallangeButton;
    engine::Handle<engine::ui::Image> StatusImage;
    engine::Handle<engine::ui::Text> StatusText;

    void Draw(const Tovaro::BaaS::Friend& friendRecord, bool isNewCard);
    void SendChallenge();
    void SendChallengeAfterChoosingIsDouble();
    void OnSendSuccess(const Tovaro::BaaS::SendPlayerChallengeResult& result);
    engine::Task<> CheckForChallenegeResponse();
    void OnChallengeResponseResult(const Tovaro::BaaS::GetPlayerChallengeStatusResult& result);
    void SendNotification();
    void SendFacebookNotification();
    void OnAppRequestSuccess(Tovaro::Social::PlatformType type, const std::string& requestId,
                             const std::vector<std::string>& recipients);
    void OnAppRequestFailed(Tovaro::Social::PlatformType type, const std::string& message);


protected:
    void OnDestroy() override;

private:
    void StartWaitingForResponse();
    void LiftVeil();
    void ShowRejection(const std::string& text);
    void RemoveAppRequestHandlers();

    engine::TaskHandle waiting_;
    bool veiled_ = false;  // this card put the loading veil up
    engine::ScopedConnection appRequestSuccess_;
    engine::ScopedConnection appRequestFailed_;
};
