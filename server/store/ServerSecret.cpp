#include "server/store/ServerSecret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/Log.h"
#include "server/crypto/HmacSha256.h"
#include "server/crypto/SecureRandom.h"

namespace server {
namespace {

StoreError Failed(const std::filesystem::path& file, const std::string& what) {
    return StoreError{file.string() + ": " + what + ": " + std::strerror(errno)};
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Expected<ServerSecret> ServerSecret::LoadOrCreate(const std::filesystem::path& folder) {
    const auto file = folder / kFileName;
    // Made under a temporary name and linked into place, so that two processes starting
    // at once agree on one secret and nobody ever reads half of one.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        std::string key(kBytes, '\0');
        if (!FillRandom(key.data(), key.size())) return StoreError{"no randomness for the server secret"};
        // Unique to the caller, not only to the process: two threads of one process may
        // make it at once too (and must not unlink each other's temporary file).
        std::uint64_t nonce = 0;
        if (!FillRandom(&nonce, sizeof nonce)) return StoreError{"no randomness for the server secret"};
        const auto temp = folder / (std::string(kFileName) + ".new." + std::to_string(::getpid()) + "." +
                                    std::to_string(nonce));
        const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0) return Failed(temp, "cannot create");
        const bool written = WriteAll(out, key) && ::fsync(out) == 0;
        ::close(out);
        const bool linked = written && (::link(temp.c_str(), file.c_str()) == 0 || errno == EEXIST);
        ::unlink(temp.c_str());
        if (!linked) return Failed(file, "cannot write");
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) return Failed(file, "cannot open");
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) {
        Log::Warning(file.string() + " could be read by other users; it is now the server's alone");
        ::fchmod(fd, 0600);
    }
    std::string key(kBytes + 1, '\0');
    std::size_t got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got != kBytes)
        return StoreError{file.string() + ": not a server secret (" + std::to_string(kBytes) + " bytes expected)"};
    key.resize(kBytes);
    return ServerSecret(std::move(key));
}

std::string ServerSecret::CustomIdDigest(std::string_view customId) const {
    return ToHex(key_.Sign(customId));
}

}  // namespace server
