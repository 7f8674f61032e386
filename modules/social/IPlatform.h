/*
 * Sets the contract through which SocialsManager drives a platform without knowing its class. An
 * operation takes its callbacks by value and reports through them rather than by a return value,
 * so an answer may come after the call has returned. SocialState owns the implementations as
 * unique_ptr<IPlatform>, keyed by PlatformType. SocialsManager passes callbacks that capture just
 * that key and turn each outcome into an event.
 */
#pragma once
// One social platform behind SocialsManager, with one callback per outcome of each
// operation.
#include <functional>
#include <string>
#include <vector>

#include "modules/social/SocialProfile.h"

namespace Tovaro::Storage {
// A declaration is enough here because the interface only returns a pointer; code that uses the
// item needs its full header.
class BoolStorageItem;
}

namespace Tovaro::Social {

using PlatformLoginSuccess = std::function<void()>;
using PlatformLoginFailed = std::function<void(const std::string& message)>;
using PlatformLoginCancelled = std::function<void()>;
using PlatformLogoutSuccess = std::function<void()>;
using PlatformLogoutFailed = std::function<void(const std::string& message)>;
using GetUserProfileSuccess = std::function<void(const SocialProfile& profile)>;
using GetUserProfileFailed = std::function<void(const std::string& message)>;
using GetFriendsSuccess = std::function<void(const std::vector<SocialProfile>& friends)>;
using GetFriendsFailed = std::function<void(const std::string& message)>;
using InvitationSuccess = std::function<void(const std::string& RequestId, const std::vector<std::string>& InvitedIds)>;
using InvitationFailed = std::function<void(const std::string& message)>;
using AppRequestSuccess = std::function<void(const std::string& RequestId, const std::vector<std::string>& Recipients)>;
using AppRequestFailed = std::function<void(const std::string& message)>;
using ShareStorySuccess = std::function<void()>;
using ShareStoryFailed = std::function<void(const std::string& message)>;
using SocialActionSuccess = std::function<void()>;
using SocialActionFailed = std::function<void(const std::string& message)>;
using CheckPermissionSuccess = std::function<void()>;
using CheckPermissionFailed = std::function<void(const std::string& message)>;

class IPlatform {
public:
    // Needed because SocialState deletes platforms through this base type.
    virtual ~IPlatform() = default;
    virtual void Init() = 0;
    virtual void Logout(PlatformLogoutSuccess success, PlatformLogoutFailed fail) = 0;
    // Success carries no user data; SocialsManager::Login follows it with GetUserProfile. A
    // cancelled login has its own callback, so it need not be reported as a failure.
    virtual void Login(PlatformLoginSuccess success, PlatformLoginFailed fail, PlatformLoginCancelled cancel) = 0;
    virtual void GetUserProfile(GetUserProfileSuccess success, GetUserProfileFailed fail) = 0;
    virtual bool IsLoggedIn() = 0;
    // The pointer does not pass ownership: Facebook returns what its ConnectStorage holds, so it
    // must not be deleted or kept beyond the platform.
    virtual Storage::BoolStorageItem* GetConnectStorageItem() = 0;
    virtual void GetFriends(GetFriendsSuccess success, GetFriendsFailed fail) = 0;
    virtual void Invite(const std::string& inviteMessage, const std::string& dialogTitle, InvitationSuccess success,
                        InvitationFailed fail) = 0;
    // to: none lets the user choose the recipients.
    virtual void AppRequest(const std::string& message, const std::vector<std::string>* to, const std::string& extraData,
                            const std::string& dialogTitle, AppRequestSuccess success, AppRequestFailed fail) = 0;
    // Facebook and SocialsManager use this exact spelling, so a rename has to change all of them
    // together.
    virtual void ShareStroy(const std::string& to, const std::string& link, const std::string& linkName,
                            const std::string& linkCaption, const std::string& linkDescription,
                            const std::string& picture, ShareStorySuccess success, ShareStoryFailed fail) = 0;
    // Has no callbacks, so the caller learns nothing of the outcome.
    virtual void Like(const std::string& pageId) = 0;
    virtual void UploadImage(const std::string& bytes, SocialActionSuccess success, SocialActionFailed fail) = 0;
};

}  // namespace Tovaro::Social
