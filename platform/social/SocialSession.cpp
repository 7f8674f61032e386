/*
 * Keeps a login as a JSON object in a private file. Save writes the keys that Load reads back, and
 * Load checks them before handing out a session.
 */
#include "platform/social/SocialSession.h"

#include "platform/Json.h"
#include "platform/PrivateFile.h"

namespace platform::social {
namespace {

std::vector<std::string> Strings(const Json& j, const char* key) {
    std::vector<std::string> out;
    if (j.contains(key) && j[key].is_array())
        for (const auto& v : j[key])
            if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

}  // namespace

Expected<std::optional<SocialSession>> SocialSession::Load(const std::filesystem::path& file) {
    const auto text = ReadPrivateFile(file);
    // A file that yields no text counts as no login, not as damage.
    if (!text) return std::optional<SocialSession>();
    const Error damaged{"the social network login file " + file.string() + " is damaged"};
    auto json = ParseJson(*text);
    // The object test must come first; on an object, indexing a missing key yields null, which
    // fails the string test.
    if (!json || !json->is_object() || !(*json)["access_token"].is_string() || !(*json)["user_id"].is_string())
        return damaged;
    SocialSession s;
    s.accessToken = (*json)["access_token"].get<std::string>();
    s.userId = (*json)["user_id"].get<std::string>();
    if ((*json)["name"].is_string()) s.name = (*json)["name"].get<std::string>();
    s.granted = Strings(*json, "granted");
    s.declined = Strings(*json, "declined");
    // Empty values are damage too, since callers treat a present session as a login.
    if (s.accessToken.empty() || s.userId.empty()) return damaged;
    return std::optional<SocialSession>(std::move(s));
}

Expected<void> SocialSession::Save(const std::filesystem::path& file) const {
    Json j = Json::object();
    j["access_token"] = accessToken;
    j["user_id"] = userId;
    j["name"] = name;
    j["granted"] = granted;
    j["declined"] = declined;
    return WritePrivateFile(file, WriteJson(j));
}

void SocialSession::Remove(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code form does not throw on failure, and a missing file is no error.
    std::filesystem::remove(file, ec);
}

}  // namespace platform::social
