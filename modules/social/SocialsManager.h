#pragma once
// The one facade of the social layer: callers name a platform and ask for login, logout,
// friends, invitations, app requests and shares; the answers come back as the facade's
// events, each carrying the platform type.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Task.h"
#include "modules/social/IPlatform.h"
#include "modules/social/PlatformType.h"

namespace Tovaro::Social {

using SocialActionSuccessDelegate = engine::Event<PlatformType>;
using SocialActionFaileDelegate = engine::Event<PlatformType, const std::string&>;
using LoginSuccessDelegate = engine::Event<PlatformType, const SocialProfile&>;
using GetFriendsSuccessDelegate = engine::Event<PlatformType, const std::vector<SocialProfile>&>;
using AppRequestSuccessDelegate =
    engine::Event<PlatformType, const std::string&, const std::vector<std::string>&>;

// The drawn screen, 3 bytes (R, G, B) a pixel, rows from the top.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::string rgb;
};

class SocialsManager {
public:
    static inline bool IsInitialized = false;
    static inline std::map<PlatformType, std::unique_ptr<IPlatform>> Platforms;

    static inline SocialActionSuccessDelegate OnPlatformInit;
    static inline SocialActionSuccessDelegate OnLoginStarted;
    static inline SocialActionSuccessDelegate OnLoginCancelled;
    static inline SocialActionFaileDelegate OnLoginFailed;
    static inline LoginSuccessDelegate OnLoginSuccess;
    static inline SocialActionFaileDelegate OnLogoutFailed;
    static inline SocialActionSuccessDelegate OnLogoutSuccess;
    static inline SocialActionFaileDelegate OnGetFriendsFailed;
    static inline GetFriendsSuccessDelegate OnGetFriendsSuccess;
    static inline SocialActionFaileDelegate OnInvitationFailed;
    static inline AppRequestSuccessDelegate OnInvitationSuccess;
    static inline SocialActionFaileDelegate OnAppRequestFailed;
    static inline AppRequestSuccessDelegate OnAppRequestSuccess;
    static inline SocialActionFaileDelegate OnShareScreenshotFailed;
    static inline SocialActionSuccessDelegate OnShareScreenshotSuccess;
    static inline SocialActionFaileDelegate OnShareStoryFailed;
    static inline SocialActionSuccessDelegate OnShareStorySuccess;

    // Reads what was drawn last; installed by the front end that owns the screen.
    // None (or a hook that gives none) makes a screenshot share fail.
    static inline std::function<std::optional<ScreenImage>()> ScreenReader;

    static void Initialize();
    static IPlatform* GetPlatform(PlatformType type);
    static void InvokePlatformInit(PlatformType type);

    static void Login(PlatformType type);
    static void Logout(PlatformType type);
    static void GetFriends(PlatformType type);
    static void Invite(PlatformType type, const std::string& inviteMessage, const std::string& dialogTitle);
    static bool IsLoggedIn(PlatformType type);
    static void AppRequest(PlatformType type, const std::string& requestMessage, const std::string& dialogTitle);
    static void AppRequest(PlatformType type, const std::string& requestMessage, const std::vector<std::string>& to,
                           const std::string& dialogTitle);
    static void ShareStory(PlatformType type, const std::string& link, const std::string& linkName,
                           const std::string& linkCaption, const std::string& linkDescription,
                           const std::string& picture);
    static void ShareStory(PlatformType type, const std::string& to, const std::string& link,
                           const std::string& linkName, const std::string& linkCaption,
                           const std::string& linkDescription, const std::string& picture);
    static Storage::BoolStorageItem* GetConnectStorageItem(PlatformType type);
    static void ShareScreenshot(PlatformType type);
    // The coordinates are accepted for callers that pass them; the whole screen is shared.
    static void ShareScreenshot(PlatformType type, float SourceX, float SourceY, float DestX, float DestY);

    // Back to the state before Initialize(): no platforms, no handlers, no screen reader.
    static void ResetForTesting();

private:
    // The platform when the facade may use it; logs why not otherwise.
    static IPlatform* Usable(PlatformType type);
    static engine::Task<> ShareScreenshotTask(PlatformType type);
};

}  // namespace Tovaro::Social
