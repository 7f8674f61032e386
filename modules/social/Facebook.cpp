/*
 * Turns the social SDK's asynchronous answers into the success, failure and cancel callbacks of
 * the caller. Callbacks are copied into each request, and apart from Init's, the SDK answers are
 * dropped silently once no Facebook instance exists. A frame hook pumps the SDK so that answers
 * arrive. Friends and image uploads first go through a permission check that may open a login
 * dialog, and the stored connected flag follows the outcome of login, profile and logout.
 */
#include "modules/social/Facebook.h"

#include <algorithm>

#include "engine/Engine.h"
#include "modules/core/TovaroManager.h"
#include "modules/social/SocialsManager.h"
#include "platform/Log.h"
#include "platform/social/SocialNetwork.h"

namespace Tovaro::Social {

using platform::Log;
namespace sdk = platform::social;

namespace {

// Asked for anew at each use instead of being kept. The callers dereference the result directly,
// so a network must be current.
std::shared_ptr<sdk::SocialNetwork> Sdk() { return sdk::SocialNetwork::Current(); }

// SDK answers may come after the platform is gone (the end of a run).
Facebook* Live() { return Facebook::Instance(); }

// Does nothing when the instance is gone; otherwise the flag is saved at once.
void StoreConnected(bool connected) {
    if (Facebook* self = Live()) self->ConnectStorage->Set(connected).Save();
}

// Walks picture, data and url, and gives up at the first step that is missing or of the wrong
// type, so a profile without a picture simply has no Avatar.
std::optional<std::string> PictureUrl(const platform::Json& node) {
    if (!node.is_object()) return std::nullopt;
    auto picture = node.find("picture");
    if (picture == node.end() || !picture->is_object()) return std::nullopt;
    auto data = picture->find("data");
    if (data == picture->end() || !data->is_object()) return std::nullopt;
    auto url = data->find("url");
    if (url == data->end() || !url->is_string()) return std::nullopt;
    return url->get<std::string>();
}

// A missing key, a value that is not a string and a node that is not an object all give an empty
// string.
std::string StringAt(const platform::Json& node, const char* key) {
    if (!node.is_object()) return {};
    auto v = node.find(key);
    return v != node.end() && v->is_string() ? v->get<std::string>() : std::string();
}

// The one dimension serves for both sides: 100 gives picture.width(100).height(100).
std::string PictureFields() {
    const std::string d = std::to_string(Facebook::AvatarDimension());
    return "picture.width(" + d + ").height(" + d + ")";
}

}  // namespace

// Zero and negative values are ignored and the earlier dimension stays.
void Facebook::SetAvatarDimension(int value) {
    if (value > 0) SocialState::Get().AvatarDimension = value;
}

Facebook* Facebook::Instance() {
    SocialState* state = SocialState::IfAny();
    return state != nullptr ? state->FacebookInstance : nullptr;
}

// The newest instance takes the shared slot that Instance reads, even if another one held it.
Facebook::Facebook() : state_(SocialState::Get()) {
    state_.FacebookInstance = this;
    ConnectStorage = std::make_unique<Storage::BoolStorageItem>("facebook.connected");
    ConnectStorage->PushToStack = false;
    // The SDK answers from its own queue; the frame loop moves it along.
    if (engine::Engine* e = engine::Engine::Current()) pump_ = e->AddFrameHook([] { Sdk()->Pump(); });
}

Facebook::~Facebook() {
    // The slot is cleared only if it still points here, so a newer instance that took it over
    // stays reachable.
    if (state_.FacebookInstance == this) state_.FacebookInstance = nullptr;
}

void Facebook::Init() {
    Sdk()->Init([] {
        Log::Info("OnFacebokInit");
        SocialsManager::InvokePlatformInit(PlatformType::Facebook);
    });
}

bool Facebook::IsLoggedIn() { return Sdk()->IsLoggedIn(); }

void Facebook::Login(PlatformLoginSuccess success, PlatformLoginFailed fail, PlatformLoginCancelled cancel) {
    // Init must have finished before: until then the call returns without running any of the
    // callbacks.
    if (!Sdk()->IsInitialized()) return;
    Sdk()->LogInWithReadPermissions({"public_profile", "user_friends"}, [success, fail, cancel](const sdk::LoginResult& r) {
        if (!Live()) return;
        // Three outcomes are told apart in order: an error text means failure, a logged-in SDK
        // means success, and neither of them means the user cancelled.
        if (!r.error.empty()) {
            StoreConnected(false);
            if (fail) fail(r.error);
            return;
        }
        if (Sdk()->IsLoggedIn()) {
            // The user id is kept for GetUserProfile, which reports it as the ProfileId. The
            // connected flag is not raised here but when the profile has arrived.
            if (auto token = Sdk()->CurrentAccessToken()) FacebookUserId() = token->userId;
            if (success) success();
            return;
        }
        StoreConnected(false);
        if (cancel) cancel();
    });
}

// Sends two requests in a row, the permissions and then the profile, the second only once the
// first has succeeded. A failure or cancellation of either clears the connected flag; not being
// logged in reports failure and leaves the flag alone.
void Facebook::GetUserProfile(GetUserProfileSuccess success, GetUserProfileFailed fail) {
    if (!Sdk()->IsLoggedIn()) {
        if (fail) fail("Not logged in to facebook");
        return;
    }
    Sdk()->GraphRequest("/me/permissions", sdk::HttpMethod::Get, {}, [success, fail](const sdk::GraphResult& perms) {
        if (!Live()) return;
        if (!perms.error.empty() || perms.cancelled) {
            StoreConnected(false);
            // A cancelled request may carry no error text, in which case fail receives an empty
            // string.
            if (fail) fail(perms.error);
            return;
        }
        Log::Info("FetchPermissions {}", perms.rawResult);
        // With an avatar dimension of 50 the path ends in
        // fields=name,picture.width(50).height(50).
        Sdk()->GraphRequest("/me?fields=name," + PictureFields(), sdk::HttpMethod::Get, {},
                            [success, fail](const sdk::GraphResult& r) {
                                if (!Live()) return;
                                if (!r.error.empty() || r.cancelled) {
                                    StoreConnected(false);
                                    if (fail) fail(r.error);
                                    return;
                                }
                                StoreConnected(true);
                                // A session restored from an earlier run was not logged
                                // in here: its token names the user.
                                if (FacebookUserId().empty())
                                    if (auto token = Sdk()->CurrentAccessToken()) FacebookUserId() = token->userId;
                                SocialProfile profile;
                                profile.Avatar = PictureUrl(r.resultDictionary);
                                profile.DisplayName = StringAt(r.resultDictionary, "name");
                                profile.ProfileId = FacebookUserId();
                                if (success) success(profile);
                            });
    });
}

// The SDK is logged out and the flag cleared before the caller hears of it. With a TovaroManager
// the success callback waits for the end of the frame; without one there is nothing to run the
// task, so it is called at once. The failure callback is not used.
void Facebook::Logout(PlatformLogoutSuccess success, PlatformLogoutFailed) {
    Sdk()->LogOut();
    StoreConnected(false);
    if (TovaroManager* host = TovaroManager::Instance()) {
        host->StartTask(LogoutTask(std::move(success)));
    } else if (success) {
        success();
    }
}

// The callback is taken by value so that the coroutine keeps its own copy while suspended; a
// reference could dangle once Logout has returned.
engine::Task<> Facebook::LogoutTask(PlatformLogoutSuccess success) {
    co_await engine::EndOfFrame();
    if (success) success();
}

// Asks the user only for what the token lacks: if public_profile is held and user_friends is not,
// only user_friends is requested. When nothing is missing, including for an empty list, success
// runs immediately and no dialog opens.
void Facebook::CheckPermissions(const std::vector<std::string>& permissions, CheckPermissionSuccess success,
                                CheckPermissionFailed fail) {
    const auto token = Sdk()->CurrentAccessToken();
    std::vector<std::string> missing;
    for (const auto& name : permissions) {
        // Without a token every name counts as missing.
        if (token && token->Has(name)) continue;
        Log::Info("Permission `{}` is missing", name);
        missing.push_back(name);
    }
    if (missing.empty()) {
        if (success) success();
        return;
    }
    Sdk()->LogInWithReadPermissions(missing, [missing, success, fail](const sdk::LoginResult& r) {
        if (!Live()) return;
        if (!r.error.empty()) {
            Log::Info("CheckPermissions error {}", r.error);
            if (fail) fail(r.error);
            return;
        }
        // Refusing in the dialog keeps the earlier login: what counts is whether the
        // token now holds what was asked for.
        const auto now = Sdk()->CurrentAccessToken();
        // Only the names that were missing are tested again. The token is tested for null first,
        // as the lambda dereferences it.
        const bool all = now && Sdk()->IsLoggedIn() &&
                         std::all_of(missing.begin(), missing.end(), [&](const std::string& p) { return now->Has(p); });
        if (!all) {
            if (fail) fail("User has not granter the permissions");
            return;
        }
        std::string granted;
        // Joins the names with commas for the log, with none before the first.
        for (const auto& p : now->permissions) granted += (granted.empty() ? "" : ",") + p;
        Log::Info("CheckPermissions {}", granted);
        if (success) success();
    });
}

// The counterpart of CheckPermissions for the single permission to publish, which is requested
// through the SDK's separate publish login.
void Facebook::CheckPublishPermissions(CheckPermissionSuccess success, CheckPermissionFailed fail) {
    const auto token = Sdk()->CurrentAccessToken();
    if (token && token->Has("publish_actions")) {
        if (success) success();
        return;
    }
    Sdk()->LogInWithPublishPermissions({"publish_actions"}, [success, fail](const sdk::LoginResult& r) {
        if (!Live()) return;
        Log::Info("LogInWithPublishPermissions.Error {}", r.error);
        if (!r.error.empty()) {
            if (fail) fail(r.error);
            return;
        }
        // The token is read again, because the one above was taken before the dialog was answered.
        const auto now = Sdk()->CurrentAccessToken();
        if (Sdk()->IsLoggedIn() && now && now->Has("publish_actions")) {
            if (success) success();
        } else if (fail) {
            fail("User has not granter the permissions");
        }
    });
}

// The request is sent from the success callback of the permission check, so it may go out only
// after a dialog. A refusal there ends in the caller's fail.
void Facebook::GetFriends(GetFriendsSuccess success, GetFriendsFailed fail) {
    CheckPermissions(
        {"user_friends"},
        [success, fail] {
            const std::string path = "/me/friends?limit=" + std::to_string(FriendsLimit) + "&fields=name,id," + PictureFields();
            Sdk()->GraphRequest(path, sdk::HttpMethod::Get, {}, [success, fail](const sdk::GraphResult& r) {
                if (!Live()) return;
                if (!r.error.empty() || r.cancelled) {
                    if (fail) fail(r.error);
                    return;
                }
                const auto& result = r.resultDictionary;
                // The order matters: the key is looked up only in an object and indexed only when
                // it is present.
                if (!result.is_object() || !result.contains("data") || !result["data"].is_array()) {
                    if (fail) fail("Unknown");
                    return;
                }
                std::vector<SocialProfile> friends;
                for (const auto& item : result["data"]) {
                    // The limit sent in the path is enforced here too, should the answer hold more
                    // entries. An entry without a name or id is still added, with empty strings.
                    if (friends.size() == static_cast<std::size_t>(FriendsLimit)) break;
                    SocialProfile p;
                    p.DisplayName = StringAt(item, "name");
                    p.ProfileId = StringAt(item, "id");
                    p.Avatar = PictureUrl(item);
                    friends.push_back(std::move(p));
                }
                if (success) success(friends);
            });
        },
        [fail](const std::string& message) {
            if (fail) fail(message);
        });
}

// An invitation is an app request with no recipients named in advance and no extra data.
void Facebook::Invite(const std::string& inviteMessage, const std::string& dialogTitle, InvitationSuccess success,
                      InvitationFailed fail) {
    AppRequest(inviteMessage, nullptr, "", dialogTitle, std::move(success), std::move(fail));
}

// A null list means that no recipients were chosen. A given one is copied into the parameters, so
// it need only last for the call.
void Facebook::AppRequest(const std::string& message, const std::vector<std::string>* to, const std::string& extraData,
                          const std::string& dialogTitle, AppRequestSuccess success, AppRequestFailed fail) {
    sdk::AppRequestParams params;
    params.message = message;
    if (to) params.to = *to;
    params.data = extraData;
    params.title = dialogTitle;
    Sdk()->AppRequest(std::move(params), [success, fail](const sdk::AppRequestResult& r) {
        if (!Live()) return;
        if (!r.error.empty() || r.cancelled) {
            if (fail) fail(r.error);
            return;
        }
        // An answer without a recipient list counts as a failure even when it reports no error,
        // and the test has to come before the list is dereferenced below.
        if (!r.to) {
            if (fail) fail("Unable to send AppRequest");
            return;
        }
        if (success) success(r.requestId, *r.to);
    });
}

void Facebook::ShareStroy(const std::string& to, const std::string& link, const std::string& linkName,
                          const std::string& linkCaption, const std::string& linkDescription,
                          const std::string& picture, ShareStorySuccess success, ShareStoryFailed fail) {
    // The fields are filled by position, so this order has to follow the declaration of
    // FeedParams.
    sdk::FeedParams params{to, link, linkName, linkCaption, linkDescription, picture, ""};
    Sdk()->FeedShare(std::move(params), [success, fail](const sdk::ShareResult& r) {
        if (!Live()) return;
        // Success needs both no error and no cancellation. After a plain cancellation fail may get
        // an empty text.
        if (r.error.empty() && !r.cancelled) {
            if (success) success();
        } else if (fail) {
            fail(r.error);
        }
    });
}

void Facebook::Like(const std::string& pageId) {
    const std::string url = std::string(PageUrlPrefix) + pageId;
    // The opener may be unset; the address is then only logged.
    if (const auto& open = OpenUrl()) open(url);
    else Log::Warning("No browser to open {}", url);
}

// The image bytes are captured by value, because the permission dialog may be answered long after
// the caller's buffer is gone.
void Facebook::UploadImage(const std::string& bytes, SocialActionSuccess success, SocialActionFailed fail) {
    CheckPublishPermissions(
        [bytes, success, fail] {
            sdk::GraphForm form;
            form.files.push_back({"image", "Screenshot.png", bytes});
            // The answer needs only the size for its log line, so the number is captured rather
            // than another copy of the image.
            Sdk()->GraphRequest("me/photos", sdk::HttpMethod::Post, std::move(form),
                                [size = bytes.size(), success, fail](const sdk::GraphResult& r) {
                                    if (!Live()) return;
                                    Log::Info("UploadImage image: {} bytes, result: {}, error: {}",
                                              size, r.rawResult, r.error);
                                    if (r.error.empty() && !r.cancelled) {
                                        if (success) success();
                                    } else if (fail) {
                                        fail(r.error);
                                    }
                                });
        },
        [fail](const std::string& message) {
            if (fail) fail(message);
        });
}

}  // namespace Tovaro::Social
