// Login, logout and the account's own data: device and social-network login, the push
// token, account info, display name and the extra identity data of Apple sign-in.
#include <ctime>
#include <variant>

#include "server/api/Auth.h"
#include "server/api/Endpoints.h"
#include "server/api/Replies.h"
#include "server/http/Utf8.h"
#include "server/model/DisplayName.h"

namespace server {
namespace {

constexpr std::size_t kMaxIdLength = 256;
constexpr std::size_t kMaxUrlLength = 2048;
constexpr std::size_t kMaxPushTokenLength = 4096;
constexpr std::size_t kMaxIdentityLength = 320;
constexpr std::size_t kMaxAccessTokenLength = 4096;

std::string IsoTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// A field that must be short, printable text; nullopt when it is fine.
std::optional<Reply> CheckText(const Request& request, std::string_view name, std::size_t maxBytes) {
    // An absent field reads as empty text and passes, so this check suits optional fields;
    // handlers test required ones for emptiness themselves.
    const auto value = request.FieldOr(name);
    if (value.size() > maxBytes) return Wrong(name, std::string(name) + " is too long");
    if (HasControlCharacters(value)) return Wrong(name, std::string(name) + " holds control characters");
    return std::nullopt;
}

// The shared answer of both logins, so the client reads one format whichever way the player came
// in. The token text goes out here, while the storage is handed the token's record.
Reply LoginReply(const LoginOutcome& outcome, const std::string& token, std::int64_t now) {
    const Account& a = outcome.account;
    Json out = Json::object();
    out["NewlyCreated"] = outcome.newlyCreated;
    out["Token"] = token;
    // An account with no earlier login time on it gets the time of this login, not a date in 1970.
    out["LastLoginTime"] = IsoTime(a.lastLoginAt > 0 ? a.lastLoginAt : now);
    // Ids go out as text: a client that reads JSON numbers as doubles would lose digits above
    // 2^53.
    out["PlayerID"] = std::to_string(a.id);
    out["BaseId"] = std::to_string(a.baseId);
    out["Avatar"] = a.avatar;
    out["DisplayName"] = a.displayName;
    out["Rank"] = a.rank;
    out["Notes"] = Json::array();
    out["ShouldSaveToOurServers"] = true;
    return Success(out);
}

// Logs in by device id without making the thread wait for the storage. done must be called exactly
// once on each path: the refusals call it and return, and after that the storage callback owns it.
void LoginWithCustomId(const Request& request, ApiContext& context, ReplyDone done) {
    if (auto refusal = CheckGame(request, context)) return done(std::move(*refusal));
    DeviceLoginInfo info;
    info.customId = request.FieldOr("CustomId");
    if (info.customId.empty()) return done(Missing("CustomId"));
    // The names are those of the fields copied into info, so a field added there belongs in this
    // list too. Apart from CustomId they may be empty.
    for (const char* name : {"CustomId", "GPGSId", "Group", "l", "os"}) {
        if (auto refusal = CheckText(request, name, kMaxIdLength)) return done(std::move(*refusal));
    }
    info.gpgsId = request.FieldOr("GPGSId");
    info.group = request.FieldOr("Group");
    info.language = request.FieldOr("l");
    info.os = request.FieldOr("os");

    auto token = IssueToken(context);
    if (!token) return done(Failure(errors::kServerError, "", "no randomness for a login token", 500));
    const std::int64_t now = context.now();
    // The token splits here: its record goes to the storage, and its text moves into the callback
    // for the reply.
    TokenRecord record = token->record;
    // The callback may run after this function has returned, so it owns what it needs by value and
    // does not touch request or context. Capturing now keeps the time in the reply equal to the
    // one given to the storage.
    context.storage.DeviceLoginAsync(std::move(info), std::move(record), now,
                                     [token = std::move(token->token), now, done = std::move(done)](
                                         Expected<LoginOutcome> outcome) {
                                         if (!outcome) return done(StorageFailure());
                                         done(LoginReply(*outcome, token, now));
                                     });
}

// Moves a device that is already logged in to the account of a social profile. It needs a valid
// session, then the network's word that the access token belongs to the profile, and only then
// issues a new login token.
Reply LoginWithFacebook(const Request& request, ApiContext& context) {
    if (auto refusal = CheckGame(request, context)) return *refusal;
    auto auth = Authenticate(request, context);
    if (!auth.session) return auth.refusal;
    SocialProfile profile;
    profile.profileId = request.FieldOr("ProfileId");
    if (profile.profileId.empty()) return Missing("ProfileId");
    if (auto refusal = CheckText(request, "ProfileId", kMaxIdLength)) return *refusal;
    if (auto refusal = CheckText(request, "Avatar", kMaxUrlLength)) return *refusal;
    if (auto refusal = CheckText(request, "Fullname", kMaxUrlLength)) return *refusal;
    profile.avatar = request.FieldOr("Avatar");
    profile.fullname = request.FieldOr("Fullname");
    // The profile id alone proves nothing: only the network's own token for that profile
    // lets this device into the profile's account. The token is checked and dropped,
    // never stored or written to the log.
    const auto accessToken = request.FieldOr("AccessToken");
    if (accessToken.empty()) return Missing("AccessToken");
    if (auto refusal = CheckText(request, "AccessToken", kMaxAccessTokenLength)) return *refusal;
    const auto& verifier = context.config.socialTokens;
    // Without a verifier the login is refused, not let through unverified.
    if (!verifier) return Failure(errors::kServerError, "", "social logins cannot be verified by this service", 500);
    // Only Belongs goes on to the login. Refused blames the client's token, while Unavailable
    // answers 503, so the client can tell a bad token from a network that could not be reached.
    switch (verifier->Verify(profile.profileId, accessToken, context.now())) {
        case SocialTokenVerdict::Belongs:
            break;
        case SocialTokenVerdict::Refused:
            return Wrong("AccessToken", "the social network does not know this access token as the profile's");
        case SocialTokenVerdict::Unavailable:
            return Failure(errors::kServerError, "", "the social network could not be asked about the access token",
                           503);
    }

    // The token is made after the verdict, so a refused login uses up no token.
    auto token = IssueToken(context);
    if (!token) return Failure(errors::kServerError, "", "no randomness for a login token", 500);
    const std::int64_t now = context.now();
    // The device account is passed, not the session's current account: the two can differ when the
    // session is already on a social account.
    auto outcome = context.storage.SocialLogin(profile, auth.session->deviceAccountId, token->record, now);
    if (!outcome) return StorageFailure();
    return LoginReply(*outcome, token->token, now);
}

// Ends the social session and answers with the account the storage returns for it, which the
// client shows from then on.
Reply LogoutFromFacebook(const Request& request, ApiContext& context) {
    if (auto refusal = CheckGame(request, context)) return *refusal;
    auto auth = Authenticate(request, context);
    if (!auth.session) return auth.refusal;
    // The storage is given the token's hash, not its text.
    auto account = context.storage.EndSocialSession(TokenHash(request.FieldOr("Token")));
    if (!account) return StorageFailure();
    // Authenticate accepted the token a moment ago, but the session can end in between, for
    // instance through a second logout at the same time. The storage then finds no account, and
    // the reply is that of a bad token.
    if (!*account) return Wrong("Token", "the login token is unknown or has expired");
    Json out = Json::object();
    out["PlayerID"] = std::to_string((*account)->id);
    out["Avatar"] = (*account)->avatar;
    out["DisplayName"] = (*account)->displayName;
    return Success(out);
}

Reply LinkFirebaseToken(const Request& request, ApiContext& context) {
    auto auth = Authenticate(request, context);
    if (!auth.session) return auth.refusal;
    const auto push = request.FieldOr("FirebaseToken");
    if (push.empty()) return Missing("FirebaseToken");
    if (auto refusal = CheckText(request, "FirebaseToken", kMaxPushTokenLength)) return *refusal;
    // The push token is tied to the session's current account, not to the device account.
    if (!context.storage.SetPushToken(auth.session->accountId, push)) return StorageFailure();
    return Success();
}

// Looks up the session's account; a session whose account vanished reads as a bad token.
std::variant<Account, Reply> SessionAccount(const Request& request, ApiContext& context) {
    if (auto refusal = CheckGame(request, context)) return *refusal;
    auto auth = Authenticate(request, context);
    if (!auth.session) return auth.refusal;
    auto account = context.storage.FindAccount(auth.session->accountId);
    if (!account) return StorageFailure();
    if (!*account) return Wrong("Token", "the login token is unknown or has expired");
    // One * opens the storage result, the other the optional in it. Both were tested above, and
    // the account is moved out because the local is about to go away.
    return std::move(**account);
}

Reply GetInfo(const Request& request, ApiContext& context) {
    auto account = SessionAccount(request, context);
    // Holding a Reply means that a check failed; past this line the variant is sure to hold an
    // Account, so the std::get below cannot throw.
    if (auto* refusal = std::get_if<Reply>(&account)) return *refusal;
    Json out = Json::object();
    out["Username"] = "";  // accounts here have no user name of their own
    out["DisplayName"] = std::get<Account>(account).displayName;
    return Success(out);
}

Reply UpdateDisplayName(const Request& request, ApiContext& context) {
    if (auto refusal = CheckGame(request, context)) return *refusal;
    auto auth = Authenticate(request, context);
    if (!auth.session) return auth.refusal;
    // Field, not FieldOr, keeps an absent name apart from an empty one: the first is missing, the
    // second goes to CheckDisplayName for its own verdict.
    const auto wanted = request.Field("DisplayName");
    if (!wanted) return Missing("DisplayName");
    auto checked = CheckDisplayName(*wanted);
    if (auto* problem = std::get_if<NameProblem>(&checked)) return Wrong("DisplayName", problem->description);
    // The name CheckDisplayName hands back is stored and answered, not the raw text, so the client
    // sees what was really kept. The reference points into checked, which must stay alive and
    // unchanged until the end.
    const std::string& name = std::get<std::string>(checked);
    auto stored = context.storage.SetDisplayName(auth.session->accountId, name);
    if (!stored) return StorageFailure();
    // Uniqueness is decided by the storage as part of the write. Asking beforehand whether the
    // name is free would let two players take it at once.
    if (!*stored) return Failure(errors::kDuplicate, "DisplayName", "another player already has this name");
    Json out = Json::object();
    out["DisplayName"] = name;
    return Success(out);
}

Reply UpdateDeepInfo(const Request& request, ApiContext& context) {
    if (auto refusal = CheckGame(request, context)) return *refusal;
    auto auth = Authenticate(request, context);
    if (!auth.session) return auth.refusal;
    // Both fields are checked before the write, so a bad Email does not leave a new AppleUserId
    // stored.
    for (const char* name : {"AppleUserId", "Email"}) {
        if (auto refusal = CheckText(request, name, kMaxIdentityLength)) return *refusal;
    }
    // Absent and empty fields both reach the storage as nullopt, not as empty text. The views
    // outlive the lambda, so FieldOr has to give a view of the request's own text; a view of a
    // local copy would dangle.
    auto present = [&](std::string_view name) -> std::optional<std::string_view> {
        const auto v = request.FieldOr(name);
        return v.empty() ? std::nullopt : std::optional<std::string_view>(v);
    };
    if (!context.storage.SetDeepInfo(auth.session->accountId, present("AppleUserId"), present("Email")))
        return StorageFailure();
    return Success();
}

}  // namespace

void RegisterPlayerEndpoints(Router& router) {
    // This one is added with AddAsync because it answers through done; the others return their
    // Reply directly.
    router.AddAsync("player/login_with_custom_id.php", LoginWithCustomId);
    router.Add("player/login_with_facebook.php", LoginWithFacebook);
    router.Add("player/logout_from_facebook.php", LogoutFromFacebook);
    router.Add("player/link_firebase_token.php", LinkFirebaseToken);
    router.Add("player/get_info.php", GetInfo);
    router.Add("player/update_display_name.php", UpdateDisplayName);
    router.Add("player/deep_info.php", UpdateDeepInfo);
}

}  // namespace server
