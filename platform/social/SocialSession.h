#pragma once
// The logged-in state of the sandbox social network, kept in a file of the profile
// folder so a login survives restarts. The access token is a secret: the file is only
// ever readable by its owner (mode 0600), replaced atomically, and its contents are
// never logged.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Expected.h"

namespace platform::social {

struct SocialSession {
    std::string accessToken;
    std::string userId;
    std::string name;
    std::vector<std::string> granted;
    std::vector<std::string> declined;

    // None when there is no file; an error for a damaged one.
    static Expected<std::optional<SocialSession>> Load(const std::filesystem::path& file);
    Expected<void> Save(const std::filesystem::path& file) const;
    static void Remove(const std::filesystem::path& file);
};

}  // namespace platform::social
