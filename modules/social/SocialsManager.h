#pragma once
// The one facade of the social layer: callers name a platform and ask for login, logout,
// friends, invitations, app requests and shares; the answers come back as the facade's
// events, each carrying the platform type. Its state is the running engine's SocialState.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/RunServices.h"
#include "engine/Task.h"
#include "modules/social/IPlatform.h"
#include "modules/social/PlatformType.h"
#include "modules/social/SocialDelegates.h"
#include "modules/social/SocialState.h"

namespace Tovaro::Social {

class SocialsManager {
public:
    // Thin lookups into the running engine's SocialState.
    static bool& IsInitialized() { return SocialState::Get().IsInitialized; }
    static std::map<PlatformType, std::unique_ptr<IPlatform>>& Platforms() { return SocialState::Get().Platforms; }

    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnPlatformInit> OnPlatformInit{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnLoginStarted> OnLoginStarted{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnLoginCancelled> OnLoginCancelled{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnLoginFailed> OnLoginFailed{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnLoginSuccess> OnLoginSuccess{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnLogoutFailed> OnLogoutFailed{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnLogoutSuccess> OnLogoutSuccess{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnGetFriendsFailed> OnGetFriendsFailed{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnGetFriendsSuccess> OnGetFriendsSuccess{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnInvitationFailed> OnInvitationFailed{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnInvitationSuccess> OnInvitationSuccess{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnAppRequestFailed> OnAppRequestFailed{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnAppRequestSuccess> OnAppRequestSuccess{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnShareScreenshotFailed> OnShareScreenshotFailed{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnShareScreenshotSuccess> OnShareScreenshotSuccess{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnShareStoryFailed> OnShareStoryFailed{};
    static constexpr engine::ServiceEvent<SocialState, &SocialState::OnShareStorySuccess> OnShareStorySuccess{};

    // Reads what was drawn last; installed by the front end that owns the screen.
    // None (or a hook that gives none) makes a screenshot share fail.
    static std::function<std::optional<ScreenImage>()>& ScreenReader() { return SocialState::Get().ScreenReader; }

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

private:
    // The platform when the facade may use it; logs why not otherwise.
    static IPlatform* Usable(PlatformType type);
    static engine::Task<> ShareScreenshotTask(PlatformType type);
};

}  // namespace Tovaro::Social
