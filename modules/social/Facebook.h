#pragma once
// The Facebook platform over the social network's SDK (platform::social::SocialNetwork):
// login with the reading permissions, profile and friends from the graph, permission
// checks that ask the user again for what is missing, app requests, feed shares and
// photo uploads. "facebook.connected" records whether the last login or profile fetch
// succeeded; it stays on the device.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Task.h"
#include "modules/social/IPlatform.h"
#include "modules/social/SocialState.h"
#include "modules/storage/BoolStorageItem.h"

namespace Tovaro::Social {

class Facebook : public IPlatform {
public:
    // Thin lookups into the running engine's SocialState.
    static int AvatarDimension() { return SocialState::Get().AvatarDimension; }
    static std::string& FacebookUserId() { return SocialState::Get().FacebookUserId; }
    // The platform object of the run, none before Initialize() or once it is gone.
    static Facebook* Instance();
    // Opens a web page in the device's browser; tests and front ends replace it.
    static std::function<void(const std::string& url)>& OpenUrl() { return SocialState::Get().OpenUrl; }

    // The web address the page ids of Like are appended to.
    static constexpr std::string_view PageUrlPrefix = "https://www.facebook.com/";

    static constexpr int FriendsLimit = 250;

    // Only sizes above 0 are taken.
    static void SetAvatarDimension(int value);

    Facebook();
    ~Facebook() override;

    std::unique_ptr<Storage::BoolStorageItem> ConnectStorage;

    void Init() override;
    void Logout(PlatformLogoutSuccess success, PlatformLogoutFailed fail) override;
    void Login(PlatformLoginSuccess success, PlatformLoginFailed fail, PlatformLoginCancelled cancel) override;
    void GetUserProfile(GetUserProfileSuccess success, GetUserProfileFailed fail) override;
    bool IsLoggedIn() override;
    Storage::BoolStorageItem* GetConnectStorageItem() override { return ConnectStorage.get(); }
    void GetFriends(GetFriendsSuccess success, GetFriendsFailed fail) override;
    void Invite(const std::string& inviteMessage, const std::string& dialogTitle, InvitationSuccess success,
                InvitationFailed fail) override;
    void AppRequest(const std::string& message, const std::vector<std::string>* to, const std::string& extraData,
                    const std::string& dialogTitle, AppRequestSuccess success, AppRequestFailed fail) override;
    void ShareStroy(const std::string& to, const std::string& link, const std::string& linkName,
                    const std::string& linkCaption, const std::string& linkDescription, const std::string& picture,
                    ShareStorySuccess success, ShareStoryFailed fail) override;
    void Like(const std::string& pageId) override;
    void UploadImage(const std::string& bytes, SocialActionSuccess success, SocialActionFailed fail) override;

    // Succeeds once the access token holds every permission, asking the user for the
    // missing reading ones first.
    void CheckPermissions(const std::vector<std::string>& permissions, CheckPermissionSuccess success,
                          CheckPermissionFailed fail);
    void CheckPublishPermissions(CheckPermissionSuccess success, CheckPermissionFailed fail);

private:
    static engine::Task<> LogoutTask(PlatformLogoutSuccess success);
    // The run this platform belongs to, which owns it.
    SocialState& state_;
    engine::ScopedConnection pump_;
};

}  // namespace Tovaro::Social
