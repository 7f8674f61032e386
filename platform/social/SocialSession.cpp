#include "platform/social/SocialSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/Json.h"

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

std::optional<SocialSession> SocialSession::Load(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    // A file someone else may read is closed to them before the token is read.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) ::chmod(file.c_str(), 0600);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto json = ParseJson(text.str());
    if (!json || !json->is_object() || !(*json)["access_token"].is_string() || !(*json)["user_id"].is_string()) {
        error = "the social network login file " + file.string() + " is damaged";
        return std::nullopt;
    }
    SocialSession s;
    s.accessToken = (*json)["access_token"].get<std::string>();
    s.userId = (*json)["user_id"].get<std::string>();
    if ((*json)["name"].is_string()) s.name = (*json)["name"].get<std::string>();
    s.granted = Strings(*json, "granted");
    s.declined = Strings(*json, "declined");
    if (s.accessToken.empty() || s.userId.empty()) {
        error = "the social network login file " + file.string() + " is damaged";
        return std::nullopt;
    }
    return s;
}

bool SocialSession::Save(const std::filesystem::path& file, std::string& error) const {
    Json j = Json::object();
    j["access_token"] = accessToken;
    j["user_id"] = userId;
    j["name"] = name;
    j["granted"] = granted;
    j["declined"] = declined;
    const std::string text = WriteJson(j);
    const std::filesystem::path temp = file.string() + ".tmp";
    ::unlink(temp.c_str());
    // Created owner-only from the start: the token is never readable by others, not even
    // between a write and a chmod.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool ok = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

void SocialSession::Remove(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

}  // namespace platform::social
