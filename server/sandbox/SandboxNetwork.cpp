/*
 * Serves the calls under /sandbox/, from the request line to the reply. HandleHttp finds the
 * route, admits the method and body, parses the query and builds a Call; for routes that need a
 * token it also resolves the caller's account before the handler runs. Handlers check their input
 * first and write to the store last, so a refused call leaves nothing behind. Access tokens reach
 * the store as digests: Authorize stores one, HandleHttp looks it up, and Revoke uses the digest
 * left in the Call. The public address is guarded by a mutex and can change while calls are
 * served.
 */
#include "server/sandbox/SandboxNetwork.h"

#include <algorithm>
#include <chrono>

#include "server/crypto/SecureRandom.h"
#include "server/http/FrontDoor.h"
#include "server/http/Utf8.h"
#include "server/sandbox/SandboxCall.h"
#include "server/sandbox/SandboxGraph.h"

namespace server::sandbox {
namespace {

// Pictures are public, as profile pictures are: they are fetched by plain URL.
Reply Picture(Call& c, std::string_view idText) {
    // "7.png" and "7" name the same picture. The length test leaves a bare ".png" whole, and
    // ParseId then refuses it.
    if (idText.size() > 4 && idText.substr(idText.size() - 4) == ".png") idText.remove_suffix(4);
    const auto id = ParseId(idText);
    if (!id) return GraphError(404, "SandboxException", 803, "No such picture");
    auto account = c.store.FindAccount(*id);
    if (!account) return StoreFailed(account.Error());
    // An unknown account gets the same 404 as an id that cannot be read.
    if (!*account) return GraphError(404, "SandboxException", 803, "No such picture");
    int size = kDefaultPictureSize;
    if (auto s = Find(c.query, "size")) {
        // A bad size is an error here, while the graph's picture edge ignores a bad width or
        // height.
        auto n = ParseNumber(*s, 1, 10000);
        if (!n) return ParamError("(#100) size must be a number of pixels");
        size = static_cast<int>(*n);
    }
    return PictureReply(*id, size);
}

Reply AccountsList(Call& c) {
    std::size_t limit = 50;
    if (auto l = c.Field("limit")) {
        auto n = ParseNumber(*l, 1, 200);
        if (!n) return ParamError("(#100) limit must be between 1 and 200");
        limit = static_cast<std::size_t>(*n);
    }
    auto list = c.store.ListAccounts(limit);
    if (!list) return StoreFailed(list.Error());
    Json data = Json::array();
    for (const auto& a : *list) {
        Json item = Json::object();
        item["id"] = IdText(a.id);
        item["name"] = a.name;
        item["picture"] = c.PictureNode(a.id, 100);
        data.push_back(std::move(item));
    }
    Json out = Json::object();
    out["data"] = std::move(data);
    return JsonReply(out);
}

Reply AccountsCreate(Call& c) {
    // Trimmed before the checks, so a name of blanks counts as missing and the length is that of
    // the name as stored.
    const auto name = std::string(Trim(c.FieldOr("name")));
    if (name.empty()) return Missing("name");
    if (CodePointCount(name) > kMaxNameCodePoints || HasControlCharacters(name))
        return ParamError("(#100) A name has at most 50 characters and no control characters");
    auto account = c.store.CreateAccount(name, c.now);
    if (!account) return StoreFailed(account.Error());
    Json out = Json::object();
    out["id"] = IdText(account->id);
    out["name"] = account->name;
    out["picture"] = c.PictureNode(account->id, 100);
    return JsonReply(out);
}

// The order matters: every input is checked before the first write, then the answers are stored,
// then the new token, and only then is the replaced token retired. A failure on the way therefore
// leaves the earlier login in place.
Reply Authorize(Call& c) {
    const auto idText = c.Field("account_id");
    if (!idText || idText->empty()) return Missing("account_id");
    const auto id = ParseId(*idText);
    if (!id) return ParamError("(#100) account_id must be an account's id");
    auto account = c.store.FindAccount(*id);
    if (!account) return StoreFailed(account.Error());
    if (!*account) return ParamError("(#100) There is no account " + std::string(*idText));
    // Both lists are checked in full before anything is stored, so one unknown permission refuses
    // the whole login.
    std::vector<std::string> granted = SplitList(c.FieldOr("granted"));
    std::vector<std::string> declined = SplitList(c.FieldOr("declined"));
    for (const auto* list : {&granted, &declined})
        for (const auto& p : *list)
            if (!KnownPermission(p)) return GraphError(400, "OAuthException", 100, "Invalid scope: " + p);
    // The basic profile always comes with a login.
    if (std::find(granted.begin(), granted.end(), "public_profile") == granted.end())
        granted.insert(granted.begin(), "public_profile");
    // A permission in both lists counts as granted. With "email" granted and "email" and
    // "user_friends" declined, the answers are public_profile and email granted, user_friends
    // declined. Declining public_profile has no effect, as it has just been added to the granted
    // ones.
    std::vector<PermissionState> answers;
    for (const auto& p : granted) answers.push_back({p, true});
    for (const auto& p : declined)
        if (std::find(granted.begin(), granted.end(), p) == granted.end()) answers.push_back({p, false});
    auto set = c.store.SetPermissions(*id, answers);
    if (!set) return StoreFailed(set.Error());
    auto token = NewToken();
    if (!token) return StoreFailed("no randomness for an access token");
    // The store gets the digest and an absolute expiry time; the token itself goes out only in the
    // reply, which gives the lifetime as a number of seconds from now.
    auto stored = c.store.StoreToken(TokenDigest(*token), *id, c.now + kTokenLifetimeSeconds);
    if (!stored) return StoreFailed(stored.Error());
    // A login that replaces this account's earlier token retires it; a token of
    // another account is left alone.
    if (auto old = c.Field("replaces"); old && !old->empty()) {
        const std::string digest = TokenDigest(*old);
        auto owner = c.store.TokenAccount(digest, c.now);
        // The three tests are that the lookup worked, that the token belongs to somebody, and that
        // it is this account. When one fails, the login still succeeds and the old token is not
        // touched.
        if (owner && *owner && **owner == *id) c.store.RevokeToken(digest);
    }
    // Read back from the store instead of repeating the request, so the reply shows what is on
    // record.
    auto perms = c.store.Permissions(*id);
    if (!perms) return StoreFailed(perms.Error());
    Json g = Json::array(), d = Json::array();
    for (const auto& p : *perms) (p.granted ? g : d).push_back(p.name);
    Json out = Json::object();
    out["access_token"] = *token;
    out["token_type"] = "bearer";
    out["expires_in"] = kTokenLifetimeSeconds;
    out["user_id"] = IdText(*id);
    out["name"] = (*account)->name;
    out["granted"] = std::move(g);
    out["declined"] = std::move(d);
    return JsonReply(out);
}

// Relies on the route's needsToken, because HandleHttp fills tokenDigest only for such routes. The
// token that is revoked is the one the call was made with.
Reply Revoke(Call& c) {
    auto revoked = c.store.RevokeToken(c.tokenDigest);
    if (!revoked) return StoreFailed(revoked.Error());
    return JsonReply(Json{{"success", true}});
}

// Gives a single page from the start, without a paging cursor. The null list asks FriendItem for
// the name and picture of every friend.
Reply FriendsDialog(Call& c) {
    auto friends = c.store.Friends(c.me, 0, kMaxFriendsPage);
    if (!friends) return StoreFailed(friends.Error());
    Json data = Json::array();
    for (const auto& f : *friends) data.push_back(c.FriendItem(f, nullptr));
    return JsonReply(Json{{"data", std::move(data)}});
}

Reply AppRequestsDialog(Call& c) {
    const std::string message(c.FieldOr("message"));
    if (message.empty()) return Missing("message");
    if (CodePointCount(message) > kMaxMessageCodePoints) return ParamError("(#100) The message is too long");
    std::vector<std::int64_t> to;
    for (const auto& r : SplitList(c.FieldOr("to"))) {
        auto id = ParseId(r);
        if (!id) return ParamError("(#100) Bad recipient id " + r);
        // Repeated ids are dropped before the count is checked: 5, 5 and 7 make two recipients, in
        // the order first given.
        if (std::find(to.begin(), to.end(), *id) == to.end()) to.push_back(*id);
    }
    if (to.empty()) return Missing("to");
    // The number in the text has to follow kMaxRequestRecipients.
    if (to.size() > kMaxRequestRecipients) return ParamError("(#100) At most 50 recipients");
    // All recipients are checked before the request is stored, so a single one who is not a friend
    // stops it for everybody.
    for (auto r : to) {
        auto friends = c.store.AreFriends(c.me, r);
        if (!friends) return StoreFailed(friends.Error());
        if (!*friends) return GraphError(400, "OAuthException", 2, "Recipient " + IdText(r) + " is not a friend");
    }
    AppRequestRecord record;
    record.senderId = c.me;
    record.message = message;
    record.data = std::string(c.FieldOr("data"));
    record.title = std::string(c.FieldOr("title"));
    record.createdAt = c.now;
    record.recipients = to;
    // These limits are in bytes, while the message above is limited in code points.
    if (record.data.size() > kMaxShareTextBytes || record.title.size() > kMaxShareTextBytes)
        return ParamError("(#100) data and title are limited to 4096 bytes");
    auto id = c.store.AddAppRequest(record);
    if (!id) return StoreFailed(id.Error());
    Json list = Json::array();
    for (auto r : to) list.push_back(IdText(r));
    Json out = Json::object();
    out["request"] = IdText(*id);
    out["to"] = std::move(list);
    return JsonReply(out);
}

Reply FeedDialog(Call& c) {
    FeedShare share;
    // Without a recipient, or with an empty one, share.to keeps its default. Sharing to oneself is
    // allowed and skips the friendship check, which applies to anybody else.
    if (auto to = c.Field("to"); to && !to->empty()) {
        auto id = ParseId(*to);
        if (!id) return ParamError("(#100) Bad recipient id");
        if (*id != c.me) {
            auto friends = c.store.AreFriends(c.me, *id);
            if (!friends) return StoreFailed(friends.Error());
            if (!*friends) return GraphError(400, "OAuthException", 2, "Recipient is not a friend");
        }
        share.to = *id;
    }
    share.link = c.FieldOr("link");
    share.name = c.FieldOr("name");
    share.caption = c.FieldOr("caption");
    share.description = c.FieldOr("description");
    share.picture = c.FieldOr("picture");
    share.source = c.FieldOr("source");
    // Goes over pointers to measure the six texts in place; one that is too long refuses the whole
    // share.
    for (const auto* s : {&share.link, &share.name, &share.caption, &share.description, &share.picture, &share.source})
        if (s->size() > kMaxShareTextBytes) return ParamError("(#100) Share texts are limited to 4096 bytes");
    auto id = c.store.AddShare(c.me, share, c.now);
    if (!id) return StoreFailed(id.Error());
    // Owner and share joined, as for photos: share 31 of account 7 is "7_31".
    return JsonReply(Json{{"post_id", IdText(c.me) + "_" + IdText(*id)}});
}

// The paths under /sandbox/. A call that acts for an account carries its access token.
struct Route {
    std::string_view path;
    Methods methods;
    // When false, the handler runs with `me` at 0 and an empty tokenDigest. A handler that reads
    // either must have true here.
    bool needsToken;
    Reply (*handle)(Call&);
};

constexpr Route kRoutes[] = {
    {"accounts/list", Methods::PostOnly, false, AccountsList},
    {"accounts/create", Methods::PostOnly, false, AccountsCreate},
    {"oauth/authorize", Methods::PostOnly, false, Authorize},
    {"oauth/revoke", Methods::PostOnly, true, Revoke},
    {"dialog/friends", Methods::PostOnly, true, FriendsDialog},
    {"dialog/apprequests", Methods::PostOnly, true, AppRequestsDialog},
    {"dialog/feed", Methods::PostOnly, true, FeedDialog},
    {"graph", Methods::PostOnly, true, Graph},
};

}  // namespace

// A store that cannot be opened is passed on as the error, so a network object always starts with
// an open store.
Expected<std::unique_ptr<SandboxNetwork>> SandboxNetwork::Open(const std::filesystem::path& file) {
    auto store = SandboxStore::Open(file);
    if (!store) return StoreError{store.Error()};
    return std::unique_ptr<SandboxNetwork>(new SandboxNetwork(std::move(*store)));
}

SandboxNetwork::SandboxNetwork(std::unique_ptr<SandboxStore> store)
    : now([] {
          // The default clock, in whole seconds since the epoch.
          return static_cast<std::int64_t>(
              std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count());
      }),
      store_(std::move(store)) {}

void SandboxNetwork::SetPublicUrl(std::string url) {
    // PictureUrl appends "picture/" directly to the address, so it must end in a slash: "/sandbox"
    // becomes "/sandbox/", and an empty address becomes "/".
    if (url.empty() || url.back() != '/') url.push_back('/');
    std::lock_guard lock(urlMutex_);
    publicUrl_ = std::move(url);
}

// Returns a copy made under the lock, so a call goes on with its own address when SetPublicUrl
// replaces the shared one.
std::string SandboxNetwork::PublicUrl() const {
    std::lock_guard lock(urlMutex_);
    return publicUrl_;
}

// Checks run from the outside in: path, method and body, query, token. An unknown path is refused
// before the body is looked at.
Reply SandboxNetwork::HandleHttp(std::string_view method, std::string_view target, std::string_view body) {
    const auto split = SplitTarget(target, kPrefix);
    if (!split) return NoSuchPath();
    constexpr std::string_view kPictures = "picture/";
    // Pictures carry the account id in the path, so they are matched by prefix and have no row in
    // kRoutes.
    const bool picture = split->path.substr(0, kPictures.size()) == kPictures;
    const Route* route = nullptr;
    for (const auto& r : kRoutes)
        if (r.path == split->path) route = &r;
    // From here on `route` is null only for pictures, and the code below dereferences it on that
    // ground.
    if (!picture && !route) return NoSuchPath();

    // Pictures also answer GET, as they are fetched by plain address; the rest follow their row in
    // the table.
    auto admitted = Admit(method, picture ? Methods::GetOrPost : route->methods, body, kMaxBodyBytes);
    if (auto* refused = std::get_if<DoorRefusal>(&admitted)) {
        if (refused->kind == DoorRefusal::Kind::Method)
            return GraphError(405, "SandboxException", 1, "This path answers form posts (POST) only");
        if (refused->kind == DoorRefusal::Kind::TooLarge)
            return GraphError(413, "SandboxException", 1, "The request is too large");
        // The refusals left over concern the form itself, and its own description of the problem
        // is passed on.
        return ParamError("(#100) " + refused->form.problem);
    }
    auto query = ParseQuery(split->query);
    if (auto* error = std::get_if<FormError>(&query)) return ParamError("(#100) " + error->problem + " in the query");
    // The clock is read once, so the token check, the expiry and the stored times of one call
    // agree. The Call owns the fields and the query, which the views returned by Field and Find
    // point into.
    Call call{*store_, now(), PublicUrl(), std::move(std::get<FormFields>(admitted)), std::move(std::get<Pairs>(query)),
              0, {}};
    // Must leave before needsToken is read, since a picture has no route.
    if (picture) return Picture(call, split->path.substr(kPictures.size()));
    if (route->needsToken) {
        // Taken from the form only; a token in the address's query is not looked at.
        const auto token = call.Field("access_token");
        if (!token || token->empty())
            return GraphError(400, "OAuthException", 2500, "An active access token must be used");
        call.tokenDigest = TokenDigest(*token);
        // An outer error means the store failed; an empty inner value means that no account
        // answers to this token at this time.
        auto owner = store_->TokenAccount(call.tokenDigest, call.now);
        if (!owner) return StoreFailed(owner.Error());
        if (!*owner) return BadToken();
        call.me = **owner;
    }
    return route->handle(call);
}

}  // namespace server::sandbox
