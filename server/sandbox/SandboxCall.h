#pragma once
// What the sandbox network's handlers share: one call as they see it (fields, query,
// time, the caller's account), the error replies in the social network's shape and the
// small parsers of ids, lists and requested fields.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/api/Request.h"
#include "server/http/FormParser.h"
#include "server/sandbox/SandboxNetwork.h"
#include "server/sandbox/SandboxStore.h"

namespace server::sandbox {

using Json = nlohmann::ordered_json;
using Pairs = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view kPrefix = "/sandbox/";
inline constexpr std::size_t kMaxNameCodePoints = 50;
inline constexpr std::size_t kMaxMessageCodePoints = 2000;
inline constexpr std::size_t kMaxShareTextBytes = 4096;
inline constexpr int kDefaultPictureSize = 50;
inline constexpr std::int64_t kTokenLifetimeSeconds = SandboxNetwork::kTokenLifetimeSeconds;
inline constexpr std::size_t kMaxFriendsPage = SandboxNetwork::kMaxFriendsPage;
inline constexpr std::size_t kMaxRequestRecipients = SandboxNetwork::kMaxRequestRecipients;

// One requested field of a graph node: "name", or "picture.width(100).height(100)".
struct RequestedField {
    std::string name;
    int width = 0, height = 0;
    std::string type;
};

Reply JsonReply(const Json& j, int status = 200);
Reply GraphError(int status, std::string_view type, int code, std::string_view message);
Reply NoSuchPath();
Reply BadToken();
Reply ParamError(std::string_view message);
Reply Missing(std::string_view name);
Reply PermissionError(std::string_view permission);
Reply StoreFailed(const std::string& what);
Reply PictureReply(std::int64_t accountId, int size);
std::variant<Pairs, FormError> ParseQuery(std::string_view query);
std::optional<std::string_view> Find(const Pairs& pairs, std::string_view name);
std::optional<std::int64_t> ParseId(std::string_view text);
std::optional<long long> ParseNumber(std::string_view text, long long min, long long max);
std::string_view Trim(std::string_view s);
std::vector<std::string> SplitList(std::string_view text);
bool KnownPermission(std::string_view name);
std::string TokenDigest(std::string_view token);
std::variant<std::vector<RequestedField>, std::string> ParseFields(std::string_view text);
int PictureSize(int width, int height, std::string_view type);
std::string IdText(std::int64_t id);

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

}  // namespace server::sandbox
