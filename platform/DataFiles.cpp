/*
 * Locates a data folder from the running program's own path and falls back to the given build
 * folder.
 */
#include "platform/DataFiles.h"

#include <system_error>

#ifndef QILAA_ASSETS_DIR
#define QILAA_ASSETS_DIR "assets"
#endif

namespace platform {

std::filesystem::path InstalledOr(const std::filesystem::path& installed, const std::filesystem::path& built) {
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // A program at /usr/bin/qilaa loses its last two parts, leaving /usr, to which installed
        // is added.
        const auto there = program.parent_path().parent_path() / installed;
        if (std::filesystem::is_directory(there, ec)) return there;
    }
    return built;
}

std::filesystem::path AssetsDir() { return InstalledOr("share/qilaa/assets", QILAA_ASSETS_DIR); }

}  // namespace platform
