#pragma once
// The action of the invitation entry: invite friends from the social network and pay
// GameSettings::Get().InvitationGolds per friend invited.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/ui/Button.h"
#include "modules/social/PlatformType.h"

class MarketActionPackFacebook : public engine::Component {
public:
    // Adds the invitation to the button's click.
    void OnClick(engine::ui::Button& button);
    void StartInvitationProgress();
    void OnInvitationSuccess(Tovaro::Social::PlatformType type, const std::string& requestId,
                             const std::vector<std::string>& recipients);
    void OnInvitationFailed(Tovaro::Social::PlatformType type, const std::string& message);

private:
    void StopListening();
    engine::ScopedConnection succeeded_;
    engine::ScopedConnection failed_;
};
