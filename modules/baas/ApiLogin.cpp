// The login, logout and push-token operations, and the login state they keep.
#include "modules/baas/API.h"
#include "modules/core/Utility.h"
#include "platform/DeviceId.h"

namespace Tovaro::BaaS {

namespace {

// Start-up leaves the id to us: the device's own, as the platform keeps it.
std::optional<std::string> DeviceOr(const std::optional<std::string>& customId) {
    return customId ? customId : std::optional<std::string>(platform::DeviceId::Get());
}

ProcessApiCallback<LoginResult> KeepLogin(ProcessApiCallback<LoginResult> callback) {
    return [callback = std::move(callback)](const LoginResult& reply) {
        LoginResult r = reply;
        // A "success" without a token or a player id (no "isError" at all, say) cannot
        // log anyone in: it is the backend failing, not a login.
        if (!r.isError && (r.Token.empty() || r.PlayerID.empty())) {
            r.isError = true;
            r.Error = Error::ServiceNotAvailable;
            r.ErrorDescription = "the login reply has no Token or PlayerID";
        }
        // Set before the caller runs: its next requests already carry the new token.
        if (ApiSession* session = API::Session(); session && !r.isError) {
            session->PlayerToken = r.Token;
            session->PlayerId = r.PlayerID;
        }
        if (callback) callback(r);
    };
}

}  // namespace

void API::LoginWithCustomID(const LoginWithCustomIDRequest& request, ProcessApiCallback<LoginResult> callback) {
    Parameters p;
    p.Add("GameId", GameName)
        .Add("CustomId", DeviceOr(request.CustomId))
        .Add("GPGSId", request.GPGSId)
        .Add("Group", Utility::CurrentGroup)
        .Add("l", Utility::GetCurrentLanguageCode())
        .Add("os", Utility::GetOSName());
    SendRequest<LoginResult>(Url("player/login_with_custom_id.php"), std::move(p), request,
                             KeepLogin(std::move(callback)));
}

void API::LoginWithFacebook(const LoginWithFacebookRequest& request, ProcessApiCallback<LoginResult> callback) {
    Parameters p = GameAndToken();
    p.Add("ProfileId", request.ProfileId)
        .Add("Avatar", request.Avatar)
        .Add("Fullname", request.Fullname)
        .Add("CustomId", DeviceOr(request.CustomId))
        .Add("AccessToken", request.AccessToken);
    SendRequest<LoginResult>(Url("player/login_with_facebook.php"), std::move(p), request,
                             KeepLogin(std::move(callback)));
}

void API::LogoutFromFacebook(const request& request, ProcessApiCallback<LogoutResult> callback) {
    SendRequest<LogoutResult>(Url("player/logout_from_facebook.php"), GameAndToken(), request,
                              [callback = std::move(callback)](const LogoutResult& r) {
                                  // The token stays: the device account is still logged in.
                                  if (ApiSession* session = Session(); session && !r.isError)
                                      session->PlayerId = r.PlayerID;
                                  if (callback) callback(r);
                              });
}

void API::LinkWithFirebaseToken(const LinkWithFirebaseTokenRequest& request,
                                ProcessApiCallback<LinkWithFirebaseTokenResult> callback) {
    Parameters p;
    const ApiSession* session = Session();
    p.Add("Token", PlayerToken())
        .Add("FirebaseToken", session && session->CurrentPushToken ? session->CurrentPushToken() : std::nullopt);
    SendRequest<LinkWithFirebaseTokenResult>(Url("player/link_firebase_token.php"), std::move(p), request,
                                             Forward(std::move(callback)));
}

}  // namespace Tovaro::BaaS
