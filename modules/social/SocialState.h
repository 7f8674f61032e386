#pragma once
// The social layer's state for one run: whether the facade was initialised, its
// platforms and events, the screen reader of the front end, and what the Facebook
// platform keeps (the logged-in user's id, the picture size asked for, the browser hook).
// A service of the running engine (engine/RunServices.h), so it goes with the engine and
// a fresh engine starts uninitialised, with no platform and no listener.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "modules/social/IPlatform.h"
#include "modules/social/PlatformType.h"
#include "modules/social/SocialDelegates.h"

namespace Tovaro::Social {

class Facebook;

struct SocialState {
    SocialState() = default;
    SocialState(const SocialState&) = delete;
    SocialState& operator=(const SocialState&) = delete;
    // The platforms go first, while everything they may touch on their way out is whole.
    ~SocialState() { Platforms.clear(); }

    bool IsInitialized = false;
    std::map<PlatformType, std::unique_ptr<IPlatform>> Platforms;

    SocialActionSuccessDelegate OnPlatformInit;
    SocialActionSuccessDelegate OnLoginStarted;
    SocialActionSuccessDelegate OnLoginCancelled;
    SocialActionFaileDelegate OnLoginFailed;
    LoginSuccessDelegate OnLoginSuccess;
    SocialActionFaileDelegate OnLogoutFailed;
    SocialActionSuccessDelegate OnLogoutSuccess;
    SocialActionFaileDelegate OnGetFriendsFailed;
    GetFriendsSuccessDelegate OnGetFriendsSuccess;
    SocialActionFaileDelegate OnInvitationFailed;
    AppRequestSuccessDelegate OnInvitationSuccess;
    SocialActionFaileDelegate OnAppRequestFailed;
    AppRequestSuccessDelegate OnAppRequestSuccess;
    SocialActionFaileDelegate OnShareScreenshotFailed;
    SocialActionSuccessDelegate OnShareScreenshotSuccess;
    SocialActionFaileDelegate OnShareStoryFailed;
    SocialActionSuccessDelegate OnShareStorySuccess;

    // Reads what was drawn last; installed by the front end that owns the screen.
    std::function<std::optional<ScreenImage>()> ScreenReader;

    // Facebook's.
    int AvatarDimension = 90;
    std::string FacebookUserId;
    Facebook* FacebookInstance = nullptr;
    std::function<void(const std::string& url)> OpenUrl;

    // The running engine's; made on first use.
    static SocialState& Get();
    // None without a running engine: for answers that arrive after the run.
    static SocialState* IfAny();
};

}  // namespace Tovaro::Social
