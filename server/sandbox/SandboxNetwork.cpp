#include "server/sandbox/SandboxNetwork.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>
#include <vector>

#include "server/Log.h"
#include "server/crypto/SecureRandom.h"
#include "server/crypto/Base64.h"
#include "server/crypto/Digest.h"
#include "server/http/FormParser.h"
#include "server/http/FrontDoor.h"
#include "server/http/Utf8.h"
#include "server/sandbox/SandboxPicture.h"

namespace server::sandbox {
namespace {

using Json = nlohmann::ordered_json;
using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view kPrefix = "/sandbox/";
constexpr std::size_t kMaxNameCodePoints = 50;
constexpr std::size_t kMaxMessageCodePoints = 2000;
constexpr std::size_t kMaxShareTextBytes = 4096;
constexpr int kDefaultPictureSize = 50;
constexpr std::int64_t kTokenLifetimeSeconds = SandboxNetwork::kTokenLifetimeSeconds;
constexpr std::size_t kMaxFriendsPage = SandboxNetwork::kMaxFriendsPage;
constexpr std::size_t kMaxRequestRecipients = SandboxNetwork::kMaxRequestRecipients;

// The permissions this network knows; asking for any other is refused.
constexpr std::string_view kPermissions[] = {"public_profile", "user_friends", "publish_actions", "email"};

Reply JsonReply(const Json& j, int status = 200) {
    return Reply{status, j.dump(-1, ' ', false, Json::error_handler_t::replace), {}};
}

// Errors have the shape the social network's clients know: a message, a type and a code.
Reply GraphError(int status, std::string_view type, int code, std::string_view message) {
    Json e = Json::object();
    e["message"] = message;
    e["type"] = type;
    e["code"] = code;
    Json out = Json::object();
    out["error"] = std::move(e);
    return JsonReply(out, status);
}

Reply NoSuchPath() { return GraphError(404, "SandboxException", 803, "No such path on the sandbox social network"); }
Reply BadToken() { return GraphError(400, "OAuthException", 190, "Invalid OAuth access token."); }
Reply ParamError(std::string_view message) { return GraphError(400, "GraphMethodException", 100, message); }
Reply Missing(std::string_view name) {
    return ParamError("(#100) The parameter " + std::string(name) + " is required");
}
Reply PermissionError(std::string_view permission) {
    return GraphError(403, "OAuthException", 200, "(#200) Requires " + std::string(permission) + " permission");
}
Reply StoreFailed(const std::string& what) {
    Log::Error("sandbox social network: {}", what);
    return GraphError(500, "SandboxException", 2, "An unexpected error has occurred. Please retry your request later.");
}

Reply PictureReply(std::int64_t accountId, int size) {
    auto png = AccountPicture(accountId, size);
    if (!png) return StoreFailed("could not encode the picture of account " + std::to_string(accountId));
    return Reply{200, std::move(*png), "image/png"};
}

// A query string has the form encoding, and the same checks.
std::variant<Pairs, FormError> ParseQuery(std::string_view query) { return ParseForm(query); }

std::optional<std::string_view> Find(const Pairs& pairs, std::string_view name) {
    for (const auto& [k, v] : pairs)
        if (k == name) return std::string_view(v);
    return std::nullopt;
}

std::optional<std::int64_t> ParseId(std::string_view text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v <= 0) return std::nullopt;
    return v;
}

std::optional<long long> ParseNumber(std::string_view text, long long min, long long max) {
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v < min || v > max)
        return std::nullopt;
    return v;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const auto piece = Trim(text.substr(0, comma));
        if (!piece.empty()) out.emplace_back(piece);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return out;
}

bool KnownPermission(std::string_view name) {
    return std::find(std::begin(kPermissions), std::end(kPermissions), name) != std::end(kPermissions);
}

std::string TokenDigest(std::string_view token) { return ToHex(Sha256(token)); }

// One requested field of a graph node: "name", or "picture.width(100).height(100)".
struct RequestedField {
    std::string name;
    int width = 0, height = 0;
    std::string type;
};

std::variant<std::vector<RequestedField>, std::string> ParseFields(std::string_view text) {
    std::vector<RequestedField> out;
    for (const auto& item : SplitList(text)) {
        std::string_view rest = item;
        RequestedField asked;
        const std::size_t dot = rest.find('.');
        asked.name = std::string(rest.substr(0, dot));
        rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot);
        while (!rest.empty()) {
            // .modifier(value)
            const std::size_t open = rest.find('('), close = rest.find(')');
            if (rest[0] != '.' || open == std::string_view::npos || close == std::string_view::npos || close < open)
                return "(#100) Bad field modifier in " + item;
            const auto key = rest.substr(1, open - 1);
            const auto val = rest.substr(open + 1, close - open - 1);
            if (key == "width" || key == "height") {
                auto n = ParseNumber(val, 1, 10000);
                if (!n) return "(#100) Bad " + std::string(key) + " in " + item;
                (key == "width" ? asked.width : asked.height) = static_cast<int>(*n);
            } else if (key == "type") {
                asked.type = std::string(val);
            } else {
                return "(#100) Unknown field modifier " + std::string(key);
            }
            rest.remove_prefix(close + 1);
        }
        out.push_back(std::move(asked));
    }
    return out;
}

int PictureSize(int width, int height, std::string_view type) {
    int size = std::max(width, height);
    if (size == 0) {
        if (type == "large") size = 200;
        else if (type == "normal") size = 100;
        else size = kDefaultPictureSize;
    }
    return std::clamp(size, kMinPictureSize, kMaxPictureSize);
}

std::string IdText(std::int64_t id) { return std::to_string(id); }

// One call as the handlers see it: the form's fields and the query's, the time, where
// pictures are served, and (for the calls that carry an access token) whose it is.
struct Call {
    SandboxStore& store;
    std::int64_t now;
    std::string base;  // the public address of /sandbox/
    FormFields fields;
    Pairs query;
    std::int64_t me = 0;
    std::string tokenDigest;

    std::optional<std::string_view> Field(std::string_view name) const { return Find(fields, name); }
    std::string_view FieldOr(std::string_view name) const { return Field(name).value_or(std::string_view{}); }

    std::string PictureUrl(std::int64_t id, int size) const {
        return base + "picture/" + IdText(id) + ".png?size=" + std::to_string(size);
    }
    Json PictureNode(std::int64_t id, int size) const {
        Json data = Json::object();
        data["height"] = size;
        data["is_silhouette"] = false;
        data["url"] = PictureUrl(id, size);
        data["width"] = size;
        Json p = Json::object();
        p["data"] = std::move(data);
        return p;
    }
    // A friend as a list shows it: every field, or those asked for.
    Json FriendItem(const SandboxAccount& a, const std::vector<RequestedField>* asked) const {
        Json item = Json::object();
        item["id"] = IdText(a.id);
        if (!asked) {
            item["name"] = a.name;
            item["picture"] = PictureNode(a.id, 100);
            return item;
        }
        for (const auto& f : *asked) {
            if (f.name == "name") item["name"] = a.name;
            if (f.name == "picture") item["picture"] = PictureNode(a.id, PictureSize(f.width, f.height, f.type));
        }
        return item;
    }
};

// A graph request: "method" and "path" fields naming a node (me) and an edge.
struct GraphCall {
    Call& call;
    std::string_view method;  // GET or POST
    Pairs params;             // the path's query
    std::string_view edge;

    // Query parameters first, then the form's (a POST may carry them either way).
    std::optional<std::string_view> Param(std::string_view name) const {
        if (auto v = Find(params, name)) return v;
        return call.Field(name);
    }
    std::variant<std::vector<RequestedField>, std::string> Fields(std::string_view fallback) const {
        auto f = Param("fields");
        auto parsed = ParseFields(f && !f->empty() ? *f : fallback);
        if (auto* list = std::get_if<std::vector<RequestedField>>(&parsed)) {
            for (const auto& asked : *list)
                if (asked.name != "id" && asked.name != "name" && asked.name != "picture")
                    return "(#100) Tried accessing nonexisting field (" + asked.name + ") on node type (User)";
        }
        return parsed;
    }
};

// Pictures are public, as profile pictures are: they are fetched by plain URL.
Reply Picture(Call& c, std::string_view idText) {
    if (idText.size() > 4 && idText.substr(idText.size() - 4) == ".png") idText.remove_suffix(4);
    const auto id = ParseId(idText);
    if (!id) return GraphError(404, "SandboxException", 803, "No such picture");
    auto account = c.store.FindAccount(*id);
    if (!account) return StoreFailed(account.Error());
    if (!*account) return GraphError(404, "SandboxException", 803, "No such picture");
    int size = kDefaultPictureSize;
    if (auto s = Find(c.query, "size")) {
        auto n = ParseNumber(*s, 1, 10000);
        if (!n) return ParamError("(#100) size must be a number of pixels");
        size = static_cast<int>(*n);
    }
    return PictureReply(*id, size);
}

Reply WrongMethod(const GraphCall& g) {
    return ParamError("(#100) Unsupported " + std::string(g.method == "GET" ? "get" : "post") + " request");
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

Reply Authorize(Call& c) {
    const auto idText = c.Field("account_id");
    if (!idText || idText->empty()) return Missing("account_id");
    const auto id = ParseId(*idText);
    if (!id) return ParamError("(#100) account_id must be an account's id");
    auto account = c.store.FindAccount(*id);
    if (!account) return StoreFailed(account.Error());
    if (!*account) return ParamError("(#100) There is no account " + std::string(*idText));
    std::vector<std::string> granted = SplitList(c.FieldOr("granted"));
    std::vector<std::string> declined = SplitList(c.FieldOr("declined"));
    for (const auto* list : {&granted, &declined})
        for (const auto& p : *list)
            if (!KnownPermission(p)) return GraphError(400, "OAuthException", 100, "Invalid scope: " + p);
    // The basic profile always comes with a login.
    if (std::find(granted.begin(), granted.end(), "public_profile") == granted.end())
        granted.insert(granted.begin(), "public_profile");
    std::vector<PermissionState> answers;
    for (const auto& p : granted) answers.push_back({p, true});
    for (const auto& p : declined)
        if (std::find(granted.begin(), granted.end(), p) == granted.end()) answers.push_back({p, false});
    auto set = c.store.SetPermissions(*id, answers);
    if (!set) return StoreFailed(set.Error());
    auto token = NewToken();
    if (!token) return StoreFailed("no randomness for an access token");
    auto stored = c.store.StoreToken(TokenDigest(*token), *id, c.now + kTokenLifetimeSeconds);
    if (!stored) return StoreFailed(stored.Error());
    // A login that replaces this account's earlier token retires it; a token of
    // another account is left alone.
    if (auto old = c.Field("replaces"); old && !old->empty()) {
        const std::string digest = TokenDigest(*old);
        auto owner = c.store.TokenAccount(digest, c.now);
        if (owner && *owner && **owner == *id) c.store.RevokeToken(digest);
    }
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

Reply Revoke(Call& c) {
    auto revoked = c.store.RevokeToken(c.tokenDigest);
    if (!revoked) return StoreFailed(revoked.Error());
    return JsonReply(Json{{"success", true}});
}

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
        if (std::find(to.begin(), to.end(), *id) == to.end()) to.push_back(*id);
    }
    if (to.empty()) return Missing("to");
    if (to.size() > kMaxRequestRecipients) return ParamError("(#100) At most 50 recipients");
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
    for (const auto* s : {&share.link, &share.name, &share.caption, &share.description, &share.picture, &share.source})
        if (s->size() > kMaxShareTextBytes) return ParamError("(#100) Share texts are limited to 4096 bytes");
    auto id = c.store.AddShare(c.me, share, c.now);
    if (!id) return StoreFailed(id.Error());
    return JsonReply(Json{{"post_id", IdText(c.me) + "_" + IdText(*id)}});
}

Reply NodeEdge(GraphCall& g) {
    if (g.method != "GET") return WrongMethod(g);
    auto fields = g.Fields("id,name");
    if (auto* problem = std::get_if<std::string>(&fields)) return ParamError(*problem);
    auto account = g.call.store.FindAccount(g.call.me);
    if (!account) return StoreFailed(account.Error());
    if (!*account) return BadToken();
    Json out = Json::object();
    for (const auto& f : std::get<std::vector<RequestedField>>(fields)) {
        if (f.name == "name") out["name"] = (*account)->name;
        if (f.name == "picture") out["picture"] = g.call.PictureNode(g.call.me, PictureSize(f.width, f.height, f.type));
    }
    out["id"] = IdText(g.call.me);
    return JsonReply(out);
}

Reply PermissionsEdge(GraphCall& g) {
    if (g.method != "GET") return WrongMethod(g);
    auto perms = g.call.store.Permissions(g.call.me);
    if (!perms) return StoreFailed(perms.Error());
    Json data = Json::array();
    for (const auto& p : *perms)
        data.push_back(Json{{"permission", p.name}, {"status", p.granted ? "granted" : "declined"}});
    return JsonReply(Json{{"data", std::move(data)}});
}

Reply FriendsEdge(GraphCall& g) {
    if (g.method != "GET") return WrongMethod(g);
    auto allowed = g.call.store.HasPermission(g.call.me, "user_friends");
    if (!allowed) return StoreFailed(allowed.Error());
    if (!*allowed) return PermissionError("user_friends");
    std::size_t limit = 25;
    if (auto l = g.Param("limit")) {
        auto n = ParseNumber(*l, 1, static_cast<long long>(kMaxFriendsPage));
        if (!n) return ParamError("(#100) limit must be between 1 and 5000");
        limit = static_cast<std::size_t>(*n);
    }
    std::int64_t after = 0;
    if (auto a = g.Param("after"); a && !a->empty()) {
        auto n = ParseId(*a);
        if (!n) return ParamError("(#100) Bad paging cursor");
        after = *n;
    }
    auto fields = g.Fields("id,name");
    if (auto* problem = std::get_if<std::string>(&fields)) return ParamError(*problem);
    auto page = g.call.store.Friends(g.call.me, after, limit + 1);
    if (!page) return StoreFailed(page.Error());
    auto total = g.call.store.FriendCount(g.call.me);
    if (!total) return StoreFailed(total.Error());
    const bool more = page->size() > limit;
    if (more) page->pop_back();
    Json data = Json::array();
    for (const auto& f : *page) data.push_back(g.call.FriendItem(f, &std::get<std::vector<RequestedField>>(fields)));
    Json paging = Json::object();
    if (!page->empty()) {
        paging["cursors"] = Json{{"before", IdText(page->front().id)}, {"after", IdText(page->back().id)}};
        if (more) {
            std::string next = "me/friends?limit=" + std::to_string(limit) + "&after=" + IdText(page->back().id);
            if (auto f = g.Param("fields"); f && !f->empty()) next += "&fields=" + std::string(*f);
            paging["next"] = next;
        }
    }
    Json out = Json::object();
    out["data"] = std::move(data);
    out["paging"] = std::move(paging);
    out["summary"] = Json{{"total_count", *total}};
    return JsonReply(out);
}

Reply PictureEdge(GraphCall& g) {
    if (g.method != "GET") return WrongMethod(g);
    int w = 0, h = 0;
    if (auto v = g.Param("width")) w = static_cast<int>(ParseNumber(*v, 1, 10000).value_or(0));
    if (auto v = g.Param("height")) h = static_cast<int>(ParseNumber(*v, 1, 10000).value_or(0));
    const int size = PictureSize(w, h, g.Param("type").value_or(""));
    if (g.Param("redirect").value_or("") == "false") return JsonReply(g.call.PictureNode(g.call.me, size));
    return PictureReply(g.call.me, size);
}

Reply PhotosEdge(GraphCall& g) {
    if (g.method != "POST") return WrongMethod(g);
    auto allowed = g.call.store.HasPermission(g.call.me, "publish_actions");
    if (!allowed) return StoreFailed(allowed.Error());
    if (!*allowed) return PermissionError("publish_actions");
    const auto image = g.call.Field("image");
    if (!image || image->empty()) return GraphError(400, "OAuthException", 324, "(#324) Requires upload file");
    auto bytes = DecodeBase64(*image);
    if (!bytes || !LooksLikePng(*bytes))
        return GraphError(400, "OAuthException", 324, "(#324) The uploaded file is not a PNG picture");
    std::string fileName(g.call.Field("image_filename").value_or("image.png"));
    if (fileName.size() > 255) fileName.resize(255);
    const auto caption = g.call.FieldOr("caption");
    if (caption.size() > kMaxShareTextBytes) return ParamError("(#100) The caption is too long");
    auto id = g.call.store.AddPhoto(g.call.me, fileName, caption, *image, g.call.now);
    if (!id) return StoreFailed(id.Error());
    return JsonReply(Json{{"id", IdText(*id)}, {"post_id", IdText(g.call.me) + "_" + IdText(*id)}});
}

Reply AppRequestsEdge(GraphCall& g) {
    if (g.method != "GET") return WrongMethod(g);
    auto list = g.call.store.ReceivedAppRequests(g.call.me, 100);
    if (!list) return StoreFailed(list.Error());
    Json data = Json::array();
    for (const auto& r : *list) {
        Json item = Json::object();
        item["id"] = IdText(r.id) + "_" + IdText(g.call.me);
        item["from"] = Json{{"id", IdText(r.senderId)}, {"name", r.senderName}};
        item["message"] = r.message;
        if (!r.data.empty()) item["data"] = r.data;
        item["created_time"] = r.createdAt;
        data.push_back(std::move(item));
    }
    return JsonReply(Json{{"data", std::move(data)}});
}

Reply Graph(Call& c);

// The paths under /sandbox/. A call that acts for an account carries its access token.
struct Route {
    std::string_view path;
    Methods methods;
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

// The edges of the caller's own node ("me" or its id); the empty edge is the node itself.
struct GraphEdge {
    std::string_view edge;
    std::string_view method;
    Reply (*handle)(GraphCall&);
};

constexpr GraphEdge kEdges[] = {
    {"", "GET", NodeEdge},
    {"permissions", "GET", PermissionsEdge},
    {"friends", "GET", FriendsEdge},
    {"picture", "GET", PictureEdge},
    {"photos", "POST", PhotosEdge},
    {"apprequests", "GET", AppRequestsEdge},
};

Reply Graph(Call& c) {
    GraphCall g{c, c.Field("method").value_or("GET"), {}, {}};
    if (g.method != "GET" && g.method != "POST") return ParamError("(#100) method is GET or POST");
    std::string_view graphPath = c.FieldOr("path");
    if (graphPath.empty()) return Missing("path");
    const std::size_t gq = graphPath.find('?');
    auto params = ParseQuery(gq == std::string_view::npos ? std::string_view{} : graphPath.substr(gq + 1));
    if (auto* error = std::get_if<FormError>(&params)) return ParamError("(#100) " + error->problem + " in path");
    g.params = std::move(std::get<Pairs>(params));
    graphPath = graphPath.substr(0, gq);
    while (!graphPath.empty() && graphPath.front() == '/') graphPath.remove_prefix(1);
    while (!graphPath.empty() && graphPath.back() == '/') graphPath.remove_suffix(1);
    const std::size_t slash = graphPath.find('/');
    const std::string_view node = graphPath.substr(0, slash);
    g.edge = slash == std::string_view::npos ? std::string_view{} : graphPath.substr(slash + 1);
    if (node != "me" && node != IdText(c.me)) {
        return ParamError("(#100) Unsupported request. Object with ID '" + std::string(node) +
                          "' does not exist, cannot be loaded due to missing permissions, or does not support "
                          "this operation");
    }
    for (const auto& e : kEdges) {
        if (e.edge != g.edge) continue;
        if (g.method != e.method) return WrongMethod(g);
        return e.handle(g);
    }
    return GraphError(400, "OAuthException", 2500, "Unknown path components: /" + std::string(g.edge));
}

}  // namespace

Expected<std::unique_ptr<SandboxNetwork>> SandboxNetwork::Open(const std::filesystem::path& file) {
    auto store = SandboxStore::Open(file);
    if (!store) return StoreError{store.Error()};
    return std::unique_ptr<SandboxNetwork>(new SandboxNetwork(std::move(*store)));
}

SandboxNetwork::SandboxNetwork(std::unique_ptr<SandboxStore> store)
    : now([] {
          return static_cast<std::int64_t>(
              std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count());
      }),
      store_(std::move(store)) {}

void SandboxNetwork::SetPublicUrl(std::string url) {
    if (url.empty() || url.back() != '/') url.push_back('/');
    std::lock_guard lock(urlMutex_);
    publicUrl_ = std::move(url);
}

std::string SandboxNetwork::PublicUrl() const {
    std::lock_guard lock(urlMutex_);
    return publicUrl_;
}

Reply SandboxNetwork::HandleHttp(std::string_view method, std::string_view target, std::string_view body) {
    const auto split = SplitTarget(target, kPrefix);
    if (!split) return NoSuchPath();
    constexpr std::string_view kPictures = "picture/";
    const bool picture = split->path.substr(0, kPictures.size()) == kPictures;
    const Route* route = nullptr;
    for (const auto& r : kRoutes)
        if (r.path == split->path) route = &r;
    if (!picture && !route) return NoSuchPath();

    auto admitted = Admit(method, picture ? Methods::GetOrPost : route->methods, body, kMaxBodyBytes);
    if (auto* refused = std::get_if<DoorRefusal>(&admitted)) {
        if (refused->kind == DoorRefusal::Kind::Method)
            return GraphError(405, "SandboxException", 1, "This path answers form posts (POST) only");
        if (refused->kind == DoorRefusal::Kind::TooLarge)
            return GraphError(413, "SandboxException", 1, "The request is too large");
        return ParamError("(#100) " + refused->form.problem);
    }
    auto query = ParseQuery(split->query);
    if (auto* error = std::get_if<FormError>(&query)) return ParamError("(#100) " + error->problem + " in the query");
    Call call{*store_, now(), PublicUrl(), std::move(std::get<FormFields>(admitted)), std::move(std::get<Pairs>(query)),
              0, {}};
    if (picture) return Picture(call, split->path.substr(kPictures.size()));
    if (route->needsToken) {
        const auto token = call.Field("access_token");
        if (!token || token->empty())
            return GraphError(400, "OAuthException", 2500, "An active access token must be used");
        call.tokenDigest = TokenDigest(*token);
        auto owner = store_->TokenAccount(call.tokenDigest, call.now);
        if (!owner) return StoreFailed(owner.Error());
        if (!*owner) return BadToken();
        call.me = **owner;
    }
    return route->handle(call);
}

}  // namespace server::sandbox
