#pragma once
// The logged-in state of the sandbox social network, kept in a file of the profile
// folder so a login survives restarts. The access token is a secret: the file is only
// ever readable by its owner (mode 0600), replaced atomically, and its contents are
// never logged.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::social {

struct SocialSession {
    std::string accessToken;
    std::string userId;
    std::string name;
    std::vector<std::string> granted;
    std::vector<std::string> declined;

    // None when there is no file; a damaged file is reported in error and yields none.
    static std::optional<SocialSession> Load(const std::filesystem::path& file, std::string& error);
    bool Save(const std::filesystem::path& file, std::string& error) const;
    static void Remove(const std::filesystem::path& file);
};

}  // namespace platform::social
