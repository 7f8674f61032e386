/*
 * Writes a file through a temporary sibling that is synced and then renamed over the target, and
 * tightens the mode of an existing file before reading it.
 */
#include "platform/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

Expected<void> WritePrivateFile(const std::filesystem::path& file, std::string_view text) {
    const std::filesystem::path temp = file.string() + ".tmp";
    ::unlink(temp.c_str());
    // O_EXCL refuses a name that already exists, so mode 0600 applies to a file made here; the
    // unlink clears a leftover first.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Error{"cannot write " + temp.string() + ": " + std::strerror(errno)};
    std::size_t written = 0;
    // write may take only part: if 6 of 10 bytes go out, the next pass sends the last 4.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // Synced before the rename, so the target's name never points at unsynced contents.
    const bool ok = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        Error error{"cannot write " + file.string() + ": " + std::strerror(errno)};
        ::unlink(temp.c_str());
        return error;
    }
    return {};
}

std::optional<std::string> ReadPrivateFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    struct stat st {};
    // Mode 0644 masked with 077 leaves 044, so it is narrowed; 0600 leaves 0.
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) ::chmod(file.c_str(), 0600);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace platform
