/*
 * Routes each request of the game to the platform registered for its PlatformType and turns the
 * platform's callbacks into events tagged with that type. Initialize() must run first, since
 * requests pass through Usable, which logs and yields null otherwise. Login chains a profile fetch
 * before it announces success. ShareScreenshot runs as a task, because it waits for the end of the
 * frame before it reads, encodes and uploads the picture. The flag, the platforms and the screen
 * reader live in SocialState, so they last as long as the engine's run.
 */
#include "modules/social/SocialsManager.h"

#include "modules/core/TovaroManager.h"
#include "modules/social/Facebook.h"
#include "platform/PngEncoder.h"
#include "platform/Log.h"

namespace Tovaro::Social {

using platform::Log;

std::string ToString(PlatformType type) {
    switch (type) {
        case PlatformType::Facebook: return "Facebook";
        case PlatformType::GPlus: return "GPlus";
    }
    // Reached for a value outside the enum, so 7 gives "PlatformType(7)". With no default label
    // above, compilers can still warn when a new enumerator lacks a case.
    return "PlatformType(" + std::to_string(static_cast<int>(type)) + ")";
}

SocialState& SocialState::Get() { return engine::RunService<SocialState>(); }
SocialState* SocialState::IfAny() { return engine::FindRunService<SocialState>(); }

// Gate for the public requests. A refusal is only logged and raises no failure event, so a
// listener waiting for an answer hears nothing. Initialize() registers Facebook alone, so GPlus
// ends at the second message.
IPlatform* SocialsManager::Usable(PlatformType type) {
    if (!SocialState::Get().IsInitialized) {
        Log::Error("You must call SocialsManager.Initialize() at first");
        return nullptr;
    }
    IPlatform* platform = GetPlatform(type);
    if (!platform) Log::Error("{} is not added to social platforms", ToString(type));
    return platform;
}

void SocialsManager::Initialize() {
    SocialState& state = SocialState::Get();
    // Set before the Init() calls, so a platform that calls back into the facade from its Init()
    // already passes Usable.
    state.IsInitialized = true;
    // On a repeated call the new Facebook is constructed before the assignment destroys the old
    // one, so both exist for a moment, and pointers to the old one become invalid.
    state.Platforms[PlatformType::Facebook] = std::make_unique<Facebook>();
    for (auto& [type, platform] : state.Platforms) platform->Init();
}

// Does not check IsInitialized and logs nothing, which suits callbacks and tasks that only need to
// know whether the platform is still there.
IPlatform* SocialsManager::GetPlatform(PlatformType type) {
    auto& platforms = SocialState::Get().Platforms;
    auto it = platforms.find(type);
    return it == platforms.end() ? nullptr : it->second.get();
}

// Initialize() does not raise this event itself; listeners hear it when this is called.
void SocialsManager::InvokePlatformInit(PlatformType type) { OnPlatformInit.Invoke(type); }

// After OnLoginStarted, a login counts as successful only once the profile has arrived. A platform
// login that works but whose profile fetch fails is therefore reported through OnLoginFailed.
void SocialsManager::Login(PlatformType type) {
    IPlatform* platform = Usable(type);
    if (!platform) return;
    OnLoginStarted.Invoke(type);
    platform->Login(
        [type] {
            Log::Warning("OnLoginSuccess {}", ToString(type));
            // The layer's own platform object outlives every request it makes.
            IPlatform* p = GetPlatform(type);
            if (!p) return;
            p->GetUserProfile(
                [type](const SocialProfile& profile) {
                    Log::Info("GetUserProfile.Success {}", ToString(type));
                    OnLoginSuccess.Invoke(type, profile);
                },
                [type](const std::string& message) {
                    Log::Info("GetUserProfile.Failed {} - {}", ToString(type), message);
                    OnLoginFailed.Invoke(type, message);
                });
        },
        [type](const std::string& message) {
            Log::Info("OnLoginFailed {} - {}", ToString(type), message);
            OnLoginFailed.Invoke(type, message);
        },
        [type] {
            Log::Info("OnLoginCancelled {}", ToString(type));
            OnLoginCancelled.Invoke(type);
        });
}

void SocialsManager::Logout(PlatformType type) {
    IPlatform* platform = Usable(type);
    if (!platform) return;
    platform->Logout([type] { OnLogoutSuccess.Invoke(type); },
                     [type](const std::string& message) { OnLogoutFailed.Invoke(type, message); });
}

void SocialsManager::GetFriends(PlatformType type) {
    IPlatform* platform = Usable(type);
    if (!platform) return;
    // The list is handed on by reference, so a listener that wants it later needs its own copy.
    platform->GetFriends([type](const std::vector<SocialProfile>& friends) { OnGetFriendsSuccess.Invoke(type, friends); },
                         [type](const std::string& message) { OnGetFriendsFailed.Invoke(type, message); });
}

void SocialsManager::Invite(PlatformType type, const std::string& inviteMessage, const std::string& dialogTitle) {
    IPlatform* platform = Usable(type);
    if (!platform) return;
    platform->Invite(
        inviteMessage, dialogTitle,
        [type](const std::string& id, const std::vector<std::string>& invited) {
            OnInvitationSuccess.Invoke(type, id, invited);
        },
        [type](const std::string& message) { OnInvitationFailed.Invoke(type, message); });
}

// False covers both a logged-out user and a platform that is not usable; the log tells them apart.
bool SocialsManager::IsLoggedIn(PlatformType type) {
    IPlatform* platform = Usable(type);
    return platform && platform->IsLoggedIn();
}

void SocialsManager::AppRequest(PlatformType type, const std::string& requestMessage, const std::string& dialogTitle) {
    IPlatform* platform = Usable(type);
    if (!platform) return;
    platform->AppRequest(
        requestMessage, nullptr, "", dialogTitle,
        [type](const std::string& id, const std::vector<std::string>& to) { OnAppRequestSuccess.Invoke(type, id, to); },
        [type](const std::string& message) { OnAppRequestFailed.Invoke(type, message); });
}

void SocialsManager::AppRequest(PlatformType type, const std::string& requestMessage,
                                const std::vector<std::string>& to, const std::string& dialogTitle) {
    IPlatform* platform = Usable(type);
    if (!platform) return;
    // Passes the address of the caller's vector, not a copy. An empty list still arrives as a
    // non-null pointer, which differs from the null of the overload above.
    platform->AppRequest(
        requestMessage, &to, "", dialogTitle,
        [type](const std::string& id, const std::vector<std::string>& r) { OnAppRequestSuccess.Invoke(type, id, r); },
        [type](const std::string& message) { OnAppRequestFailed.Invoke(type, message); });
}

void SocialsManager::ShareStory(PlatformType type, const std::string& link, const std::string& linkName,
                                const std::string& linkCaption, const std::string& linkDescription,
                                const std::string& picture) {
    ShareStory(type, "", link, linkName, linkCaption, linkDescription, picture);
}

void SocialsManager::ShareStory(PlatformType type, const std::string& to, const std::string& link,
                                const std::string& linkName, const std::string& linkCaption,
                                const std::string& linkDescription, const std::string& picture) {
    IPlatform* platform = Usable(type);
    if (!platform) return;
    platform->ShareStroy(
        to, link, linkName, linkCaption, linkDescription, picture, [type] { OnShareStorySuccess.Invoke(type); },
        [type](const std::string& message) { OnShareStoryFailed.Invoke(type, message); });
}

// Null when the platform is not usable, so callers must check. Otherwise the platform keeps
// ownership of the item.
Storage::BoolStorageItem* SocialsManager::GetConnectStorageItem(PlatformType type) {
    IPlatform* platform = Usable(type);
    return platform ? platform->GetConnectStorageItem() : nullptr;
}

void SocialsManager::ShareScreenshot(PlatformType type) {
    // Checked before a task is started, so a wrong type is logged at once instead of a frame
    // later.
    if (!Usable(type)) return;
    TovaroManager* host = TovaroManager::Instance();
    if (!host) {
        OnShareScreenshotFailed.Invoke(type, "The screen cannot be read without a running game");
        return;
    }
    // The host runs the task, so this returns before the picture is taken and the result comes
    // through the screenshot events.
    host->StartTask(ShareScreenshotTask(type));
}

void SocialsManager::ShareScreenshot(PlatformType type, float, float, float, float) { ShareScreenshot(type); }

engine::Task<> SocialsManager::ShareScreenshotTask(PlatformType type) {
    // The frame must be fully drawn before it is read.
    co_await engine::EndOfFrame();
    const auto& reader = SocialState::Get().ScreenReader;
    // Calling an empty std::function would throw, so a front end without a reader counts as having
    // no picture.
    std::optional<ScreenImage> screen = reader ? reader() : std::nullopt;
    // Looked up after the wait, because a pointer taken before it could be stale by now.
    IPlatform* platform = GetPlatform(type);
    // One message stands for a missing reader, a failed read, an empty size such as 0 by 720, and
    // a platform that is gone.
    if (!screen || screen->width <= 0 || screen->height <= 0 || !platform) {
        OnShareScreenshotFailed.Invoke(type, "The screen could not be read");
        co_return;
    }
    // Calls the encoder of the global platform namespace, not the EncodePng of Tovaro::Social, so
    // changes to the latter do not affect screenshots.
    std::optional<std::string> png = ::platform::EncodePng(screen->width, screen->height, screen->rgb);
    if (!png) {
        OnShareScreenshotFailed.Invoke(type, "The screen could not be encoded as a picture");
        co_return;
    }
    platform->UploadImage(
        *png, [type] { OnShareScreenshotSuccess.Invoke(type); },
        [type](const std::string& message) { OnShareScreenshotFailed.Invoke(type, message); });
}

}  // namespace Tovaro::Social
