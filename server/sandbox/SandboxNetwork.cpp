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
#include "server/crypto/Digest.h"
#include "server/http/FormParser.h"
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

Reply BadToken() { return GraphError(400, "OAuthException", 190, "Invalid OAuth access token."); }
Reply ParamError(std::string_view message) { return GraphError(400, "GraphMethodException", 100, message); }
Reply Missing(std::string_view name) {
    return ParamError("(#100) The parameter " + std::string(name) + " is required");
}
Reply PermissionError(std::string_view permission) {
    return GraphError(403, "OAuthException", 200, "(#200) Requires " + std::string(permission) + " permission");
}
Reply StoreFailed(const std::string& what) {
    Log::Error("sandbox social network: " + what);
    return GraphError(500, "SandboxException", 2, "An unexpected error has occurred. Please retry your request later.");
}

Reply PictureReply(std::int64_t accountId, int size) {
    auto png = AccountPicture(accountId, size);
    if (!png) return StoreFailed("could not encode the picture of account " + std::to_string(accountId));
    return Reply{200, std::move(*png), "image/png"};
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

Pairs ParseQuery(std::string_view query) {
    Pairs out;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        const std::size_t eq = part.find('=');
        if (!part.empty())
            out.emplace_back(PercentDecode(part.substr(0, eq)),
                             eq == std::string_view::npos ? std::string() : PercentDecode(part.substr(eq + 1)));
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    }
    return out;
}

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

std::optional<std::string> Base64Decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = value(c);
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    if (bits >= 6) return std::nullopt;  // one stray character cannot end a group
    return out;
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

}  // namespace

struct SandboxNetwork::Call {
    FormFields fields;
    std::optional<std::string_view> Field(std::string_view name) const {
        for (const auto& [k, v] : fields)
            if (k == name) return std::string_view(v);
        return std::nullopt;
    }
    std::string_view FieldOr(std::string_view name) const { return Field(name).value_or(std::string_view{}); }
};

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
    const std::size_t q = target.find('?');
    std::string_view path = target.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
    if (!IsValidUtf8(target) || path.substr(0, kPrefix.size()) != kPrefix)
        return GraphError(404, "SandboxException", 803, "No such path on the sandbox social network");
    path.remove_prefix(kPrefix.size());
    Call call;
    if (method == "POST") {
        if (body.size() > kMaxBodyBytes) return GraphError(413, "SandboxException", 1, "The request is too large");
        auto parsed = ParseForm(body);
        if (auto* error = std::get_if<FormError>(&parsed)) return ParamError("(#100) " + error->problem);
        call.fields = std::move(std::get<FormFields>(parsed));
    } else if (method != "GET") {
        return GraphError(405, "SandboxException", 1, "Only GET and POST are answered");
    }
    return Dispatch(method, path, query, call);
}

Reply SandboxNetwork::Dispatch(std::string_view method, std::string_view path, std::string_view query, Call& call) {
    const std::int64_t t = now();
    const std::string base = PublicUrl();
    auto pictureUrl = [&](std::int64_t id, int size) {
        return base + "picture/" + IdText(id) + ".png?size=" + std::to_string(size);
    };
    auto pictureNode = [&](std::int64_t id, int size) {
        Json data = Json::object();
        data["height"] = size;
        data["is_silhouette"] = false;
        data["url"] = pictureUrl(id, size);
        data["width"] = size;
        Json p = Json::object();
        p["data"] = std::move(data);
        return p;
    };

    // Pictures are public, as profile pictures are: they are fetched by plain URL.
    if (path.substr(0, 8) == "picture/") {
        std::string_view idText = path.substr(8);
        if (idText.size() > 4 && idText.substr(idText.size() - 4) == ".png") idText.remove_suffix(4);
        const auto id = ParseId(idText);
        if (!id) return GraphError(404, "SandboxException", 803, "No such picture");
        auto account = store_->FindAccount(*id);
        if (!account) return StoreFailed(account.Error());
        if (!*account) return GraphError(404, "SandboxException", 803, "No such picture");
        const Pairs params = ParseQuery(query);
        int size = kDefaultPictureSize;
        if (auto s = Find(params, "size")) {
            auto n = ParseNumber(*s, 1, 10000);
            if (!n) return ParamError("(#100) size must be a number of pixels");
            size = static_cast<int>(*n);
        }
        return PictureReply(*id, size);
    }
    if (method != "POST") return GraphError(405, "SandboxException", 1, "This path answers form posts (POST) only");

    if (path == "accounts/list") {
        std::size_t limit = 50;
        if (auto l = call.Field("limit")) {
            auto n = ParseNumber(*l, 1, 200);
            if (!n) return ParamError("(#100) limit must be between 1 and 200");
            limit = static_cast<std::size_t>(*n);
        }
        auto list = store_->ListAccounts(limit);
        if (!list) return StoreFailed(list.Error());
        Json data = Json::array();
        for (const auto& a : *list) {
            Json item = Json::object();
            item["id"] = IdText(a.id);
            item["name"] = a.name;
            item["picture"] = pictureNode(a.id, 100);
            data.push_back(std::move(item));
        }
        Json out = Json::object();
        out["data"] = std::move(data);
        return JsonReply(out);
    }
    if (path == "accounts/create") {
        const auto name = std::string(Trim(call.FieldOr("name")));
        if (name.empty()) return Missing("name");
        if (CodePointCount(name) > kMaxNameCodePoints || HasControlCharacters(name))
            return ParamError("(#100) A name has at most 50 characters and no control characters");
        auto account = store_->CreateAccount(name, t);
        if (!account) return StoreFailed(account.Error());
        Json out = Json::object();
        out["id"] = IdText(account->id);
        out["name"] = account->name;
        out["picture"] = pictureNode(account->id, 100);
        return JsonReply(out);
    }
    if (path == "oauth/authorize") {
        const auto idText = call.Field("account_id");
        if (!idText || idText->empty()) return Missing("account_id");
        const auto id = ParseId(*idText);
        if (!id) return ParamError("(#100) account_id must be an account's id");
        auto account = store_->FindAccount(*id);
        if (!account) return StoreFailed(account.Error());
        if (!*account) return ParamError("(#100) There is no account " + std::string(*idText));
        std::vector<std::string> granted = SplitList(call.FieldOr("granted"));
        std::vector<std::string> declined = SplitList(call.FieldOr("declined"));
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
        auto set = store_->SetPermissions(*id, answers);
        if (!set) return StoreFailed(set.Error());
        auto token = NewToken();
        if (!token) return StoreFailed("no randomness for an access token");
        auto stored = store_->StoreToken(TokenDigest(*token), *id, t + kTokenLifetimeSeconds);
        if (!stored) return StoreFailed(stored.Error());
        // A login that replaces this account's earlier token retires it; a token of
        // another account is left alone.
        if (auto old = call.Field("replaces"); old && !old->empty()) {
            const std::string digest = TokenDigest(*old);
            auto owner = store_->TokenAccount(digest, t);
            if (owner && *owner && **owner == *id) store_->RevokeToken(digest);
        }
        auto perms = store_->Permissions(*id);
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

    if (path != "oauth/revoke" && path != "dialog/friends" && path != "dialog/apprequests" &&
        path != "dialog/feed" && path != "graph")
        return GraphError(404, "SandboxException", 803, "No such path on the sandbox social network");
    // Everything below acts for the account the access token names.
    const auto token = call.Field("access_token");
    if (!token || token->empty()) return GraphError(400, "OAuthException", 2500, "An active access token must be used");
    const std::string digest = TokenDigest(*token);
    auto owner = store_->TokenAccount(digest, t);
    if (!owner) return StoreFailed(owner.Error());
    if (!*owner) return BadToken();
    const std::int64_t me = **owner;

    if (path == "oauth/revoke") {
        auto revoked = store_->RevokeToken(digest);
        if (!revoked) return StoreFailed(revoked.Error());
        return JsonReply(Json{{"success", true}});
    }
    auto friendItem = [&](const SandboxAccount& a, const std::vector<RequestedField>* fields) {
        Json item = Json::object();
        if (!fields) {
            item["id"] = IdText(a.id);
            item["name"] = a.name;
            item["picture"] = pictureNode(a.id, 100);
            return item;
        }
        item["id"] = IdText(a.id);
        for (const auto& f : *fields) {
            if (f.name == "name") item["name"] = a.name;
            if (f.name == "picture") item["picture"] = pictureNode(a.id, PictureSize(f.width, f.height, f.type));
        }
        return item;
    };
    if (path == "dialog/friends") {
        auto friends = store_->Friends(me, 0, kMaxFriendsPage);
        if (!friends) return StoreFailed(friends.Error());
        Json data = Json::array();
        for (const auto& f : *friends) data.push_back(friendItem(f, nullptr));
        return JsonReply(Json{{"data", std::move(data)}});
    }
    if (path == "dialog/apprequests") {
        const std::string message(call.FieldOr("message"));
        if (message.empty()) return Missing("message");
        if (CodePointCount(message) > kMaxMessageCodePoints) return ParamError("(#100) The message is too long");
        std::vector<std::int64_t> to;
        for (const auto& r : SplitList(call.FieldOr("to"))) {
            auto id = ParseId(r);
            if (!id) return ParamError("(#100) Bad recipient id " + r);
            if (std::find(to.begin(), to.end(), *id) == to.end()) to.push_back(*id);
        }
        if (to.empty()) return Missing("to");
        if (to.size() > kMaxRequestRecipients) return ParamError("(#100) At most 50 recipients");
        for (auto r : to) {
            auto friends = store_->AreFriends(me, r);
            if (!friends) return StoreFailed(friends.Error());
            if (!*friends) return GraphError(400, "OAuthException", 2, "Recipient " + IdText(r) + " is not a friend");
        }
        AppRequestRecord record;
        record.senderId = me;
        record.message = message;
        record.data = std::string(call.FieldOr("data"));
        record.title = std::string(call.FieldOr("title"));
        record.createdAt = t;
        record.recipients = to;
        if (record.data.size() > kMaxShareTextBytes || record.title.size() > kMaxShareTextBytes)
            return ParamError("(#100) data and title are limited to 4096 bytes");
        auto id = store_->AddAppRequest(record);
        if (!id) return StoreFailed(id.Error());
        Json list = Json::array();
        for (auto r : to) list.push_back(IdText(r));
        Json out = Json::object();
        out["request"] = IdText(*id);
        out["to"] = std::move(list);
        return JsonReply(out);
    }
    if (path == "dialog/feed") {
        FeedShare share;
        if (auto to = call.Field("to"); to && !to->empty()) {
            auto id = ParseId(*to);
            if (!id) return ParamError("(#100) Bad recipient id");
            if (*id != me) {
                auto friends = store_->AreFriends(me, *id);
                if (!friends) return StoreFailed(friends.Error());
                if (!*friends) return GraphError(400, "OAuthException", 2, "Recipient is not a friend");
            }
            share.to = *id;
        }
        share.link = call.FieldOr("link");
        share.name = call.FieldOr("name");
        share.caption = call.FieldOr("caption");
        share.description = call.FieldOr("description");
        share.picture = call.FieldOr("picture");
        share.source = call.FieldOr("source");
        for (const auto* s : {&share.link, &share.name, &share.caption, &share.description, &share.picture, &share.source})
            if (s->size() > kMaxShareTextBytes) return ParamError("(#100) Share texts are limited to 4096 bytes");
        auto id = store_->AddShare(me, share, t);
        if (!id) return StoreFailed(id.Error());
        return JsonReply(Json{{"post_id", IdText(me) + "_" + IdText(*id)}});
    }

    // --- graph requests
    const std::string_view graphMethod = call.Field("method").value_or("GET");
    if (graphMethod != "GET" && graphMethod != "POST") return ParamError("(#100) method is GET or POST");
    std::string_view graphPath = call.FieldOr("path");
    if (graphPath.empty()) return Missing("path");
    const std::size_t gq = graphPath.find('?');
    const Pairs params = ParseQuery(gq == std::string_view::npos ? std::string_view{} : graphPath.substr(gq + 1));
    graphPath = graphPath.substr(0, gq);
    while (!graphPath.empty() && graphPath.front() == '/') graphPath.remove_prefix(1);
    while (!graphPath.empty() && graphPath.back() == '/') graphPath.remove_suffix(1);
    const std::size_t slash = graphPath.find('/');
    const std::string_view node = graphPath.substr(0, slash);
    const std::string_view edge = slash == std::string_view::npos ? std::string_view{} : graphPath.substr(slash + 1);
    // Query parameters first, then the form's (a POST may carry them either way).
    auto param = [&](std::string_view name) -> std::optional<std::string_view> {
        if (auto v = Find(params, name)) return v;
        return call.Field(name);
    };
    if (node != "me" && node != IdText(me)) {
        return ParamError("(#100) Unsupported request. Object with ID '" + std::string(node) +
                          "' does not exist, cannot be loaded due to missing permissions, or does not support "
                          "this operation");
    }
    auto wrongMethod = [&] {
        return ParamError("(#100) Unsupported " + std::string(graphMethod == "GET" ? "get" : "post") + " request");
    };
    auto fieldsOf = [&](std::string_view fallback) -> std::variant<std::vector<RequestedField>, std::string> {
        auto f = param("fields");
        auto parsed = ParseFields(f && !f->empty() ? *f : fallback);
        if (auto* list = std::get_if<std::vector<RequestedField>>(&parsed)) {
            for (const auto& asked : *list)
                if (asked.name != "id" && asked.name != "name" && asked.name != "picture")
                    return "(#100) Tried accessing nonexisting field (" + asked.name + ") on node type (User)";
        }
        return parsed;
    };

    if (edge.empty()) {
        if (graphMethod != "GET") return wrongMethod();
        auto fields = fieldsOf("id,name");
        if (auto* problem = std::get_if<std::string>(&fields)) return ParamError(*problem);
        auto account = store_->FindAccount(me);
        if (!account) return StoreFailed(account.Error());
        if (!*account) return BadToken();
        Json out = Json::object();
        for (const auto& f : std::get<std::vector<RequestedField>>(fields)) {
            if (f.name == "name") out["name"] = (*account)->name;
            if (f.name == "picture") out["picture"] = pictureNode(me, PictureSize(f.width, f.height, f.type));
        }
        out["id"] = IdText(me);
        return JsonReply(out);
    }
    if (edge == "permissions") {
        if (graphMethod != "GET") return wrongMethod();
        auto perms = store_->Permissions(me);
        if (!perms) return StoreFailed(perms.Error());
        Json data = Json::array();
        for (const auto& p : *perms)
            data.push_back(Json{{"permission", p.name}, {"status", p.granted ? "granted" : "declined"}});
        return JsonReply(Json{{"data", std::move(data)}});
    }
    if (edge == "friends") {
        if (graphMethod != "GET") return wrongMethod();
        auto allowed = store_->HasPermission(me, "user_friends");
        if (!allowed) return StoreFailed(allowed.Error());
        if (!*allowed) return PermissionError("user_friends");
        std::size_t limit = 25;
        if (auto l = param("limit")) {
            auto n = ParseNumber(*l, 1, static_cast<long long>(kMaxFriendsPage));
            if (!n) return ParamError("(#100) limit must be between 1 and 5000");
            limit = static_cast<std::size_t>(*n);
        }
        std::int64_t after = 0;
        if (auto a = param("after"); a && !a->empty()) {
            auto n = ParseId(*a);
            if (!n) return ParamError("(#100) Bad paging cursor");
            after = *n;
        }
        auto fields = fieldsOf("id,name");
        if (auto* problem = std::get_if<std::string>(&fields)) return ParamError(*problem);
        auto page = store_->Friends(me, after, limit + 1);
        if (!page) return StoreFailed(page.Error());
        auto total = store_->FriendCount(me);
        if (!total) return StoreFailed(total.Error());
        const bool more = page->size() > limit;
        if (more) page->pop_back();
        Json data = Json::array();
        for (const auto& f : *page) data.push_back(friendItem(f, &std::get<std::vector<RequestedField>>(fields)));
        Json paging = Json::object();
        if (!page->empty()) {
            paging["cursors"] = Json{{"before", IdText(page->front().id)}, {"after", IdText(page->back().id)}};
            if (more) {
                std::string next = "me/friends?limit=" + std::to_string(limit) + "&after=" + IdText(page->back().id);
                if (auto f = param("fields"); f && !f->empty()) next += "&fields=" + std::string(*f);
                paging["next"] = next;
            }
        }
        Json out = Json::object();
        out["data"] = std::move(data);
        out["paging"] = std::move(paging);
        out["summary"] = Json{{"total_count", *total}};
        return JsonReply(out);
    }
    if (edge == "picture") {
        if (graphMethod != "GET") return wrongMethod();
        int w = 0, h = 0;
        if (auto v = param("width")) w = static_cast<int>(ParseNumber(*v, 1, 10000).value_or(0));
        if (auto v = param("height")) h = static_cast<int>(ParseNumber(*v, 1, 10000).value_or(0));
        const int size = PictureSize(w, h, param("type").value_or(""));
        if (param("redirect").value_or("") == "false") return JsonReply(pictureNode(me, size));
        return PictureReply(me, size);
    }
    if (edge == "photos") {
        if (graphMethod != "POST") return wrongMethod();
        auto allowed = store_->HasPermission(me, "publish_actions");
        if (!allowed) return StoreFailed(allowed.Error());
        if (!*allowed) return PermissionError("publish_actions");
        const auto image = call.Field("image");
        if (!image || image->empty()) return GraphError(400, "OAuthException", 324, "(#324) Requires upload file");
        auto bytes = Base64Decode(*image);
        if (!bytes || !LooksLikePng(*bytes))
            return GraphError(400, "OAuthException", 324, "(#324) The uploaded file is not a PNG picture");
        std::string fileName(call.Field("image_filename").value_or("image.png"));
        if (fileName.size() > 255) fileName.resize(255);
        const auto caption = call.FieldOr("caption");
        if (caption.size() > kMaxShareTextBytes) return ParamError("(#100) The caption is too long");
        auto id = store_->AddPhoto(me, fileName, caption, *image, t);
        if (!id) return StoreFailed(id.Error());
        return JsonReply(Json{{"id", IdText(*id)}, {"post_id", IdText(me) + "_" + IdText(*id)}});
    }
    if (edge == "apprequests") {
        if (graphMethod != "GET") return wrongMethod();
        auto list = store_->ReceivedAppRequests(me, 100);
        if (!list) return StoreFailed(list.Error());
        Json data = Json::array();
        for (const auto& r : *list) {
            Json item = Json::object();
            item["id"] = IdText(r.id) + "_" + IdText(me);
            item["from"] = Json{{"id", IdText(r.senderId)}, {"name", r.senderName}};
            item["message"] = r.message;
            if (!r.data.empty()) item["data"] = r.data;
            item["created_time"] = r.createdAt;
            data.push_back(std::move(item));
        }
        return JsonReply(Json{{"data", std::move(data)}});
    }
    return GraphError(400, "OAuthException", 2500, "Unknown path components: /" + std::string(edge));
}

}  // namespace server::sandbox
