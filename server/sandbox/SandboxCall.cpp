/*
 * Supplies the pieces a graph call is built from: JSON and error replies, parameter look-up,
 * strict number parsing and the reading of field lists. The parsers report bad input through an
 * empty optional or an error text, leaving the reply to the caller. ParseFields stands on the
 * others, splitting with SplitList and checking sizes with ParseNumber; PictureSize reduces such
 * width, height and type values to one edge length. Nothing here keeps state between calls.
 */
#include "server/sandbox/SandboxCall.h"

#include <algorithm>
#include <charconv>

#include "server/Log.h"
#include "server/crypto/Digest.h"
#include "server/sandbox/SandboxPicture.h"

namespace server::sandbox {
namespace {

// The permissions this network knows; asking for any other is refused.
constexpr std::string_view kPermissions[] = {"public_profile", "user_friends", "publish_actions", "email"};

}  // namespace

Reply JsonReply(const Json& j, int status) {
    // Invalid UTF-8 in a value is written as U+FFFD; the default handler would throw while the
    // reply is being made.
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
    // The detail goes to the log only; the client gets a fixed text that does not reveal it.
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

// The first of several equal names wins. The result is a view into `pairs` and is valid only as
// long as they are; an empty value is found, unlike an absent name.
std::optional<std::string_view> Find(const Pairs& pairs, std::string_view name) {
    for (const auto& [k, v] : pairs)
        if (k == name) return std::string_view(v);
    return std::nullopt;
}

// Accepts a positive decimal number that fills the whole text, so "12a", "+5", "0" and overflowing
// values give nothing. Leading zeros pass: "007" is read as 7.
std::optional<std::int64_t> ParseId(std::string_view text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v <= 0) return std::nullopt;
    return v;
}

// Both bounds are inclusive. Overflow is caught through ec before the range is compared, so it is
// refused even when max is the type's own maximum.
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

// Empty pieces are dropped, so "a, ,b," gives "a" and "b", and text of commas and blanks alone
// gives an empty list.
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

// The match is exact, including case, and expects a name without surrounding blanks, as SplitList
// delivers it.
bool KnownPermission(std::string_view name) {
    return std::find(std::begin(kPermissions), std::end(kPermissions), name) != std::end(kPermissions);
}

std::string TokenDigest(std::string_view token) { return ToHex(Sha256(token)); }


// Returns the fields in the order asked, or the error text for the first bad one, in which case
// the fields already read are dropped. Commas split the list before modifiers are looked at, so a
// modifier's value cannot contain one.
std::variant<std::vector<RequestedField>, std::string> ParseFields(std::string_view text) {
    std::vector<RequestedField> out;
    for (const auto& item : SplitList(text)) {
        std::string_view rest = item;
        RequestedField asked;
        const std::size_t dot = rest.find('.');
        asked.name = std::string(rest.substr(0, dot));
        // The dot stays at the front of the rest, because each round of the loop expects to start
        // on one.
        rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot);
        while (!rest.empty()) {
            // .modifier(value)
            const std::size_t open = rest.find('('), close = rest.find(')');
            // For ".width(200).type(large)" open is 6 and close is 10, giving the key "width" and
            // the value "200"; removing 11 characters leaves ".type(large)" for the next round.
            // Text between modifiers fails the dot test.
            if (rest[0] != '.' || open == std::string_view::npos || close == std::string_view::npos || close < open)
                return "(#100) Bad field modifier in " + item;
            const auto key = rest.substr(1, open - 1);
            const auto val = rest.substr(open + 1, close - open - 1);
            if (key == "width" || key == "height") {
                // The lower bound of 1 keeps an explicit 0 out, since PictureSize takes 0 to mean
                // that no size was given.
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
    // Pictures have a single size, so the larger side decides: 50 by 120 gives 120 before the
    // clamp. The type counts only when that maximum is 0, and an unknown type gets the default.
    int size = std::max(width, height);
    if (size == 0) {
        if (type == "large") size = 200;
        else if (type == "normal") size = 100;
        else size = kDefaultPictureSize;
    }
    // Applied to named and default sizes as well as requested ones, so a large request is reduced,
    // not refused.
    return std::clamp(size, kMinPictureSize, kMaxPictureSize);
}

std::string IdText(std::int64_t id) { return std::to_string(id); }

}  // namespace server::sandbox
