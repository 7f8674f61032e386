#include "platform/DeviceId.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <random>
#include <system_error>

#include "platform/Log.h"
#include "platform/Profile.h"

namespace platform {
namespace {

bool ValidId(const std::string& id) {
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
               return std::isxdigit(c) != 0;
           });
}

}  // namespace

std::string DeviceId::NewRandomId() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;  // the kernel's random source
    std::string id;
    for (int word = 0; word < 4; ++word) {
        uint32_t bits = random();
        for (int i = 0; i < 8; ++i) id += kHex[(bits >> (28 - 4 * i)) & 0xf];
    }
    return id;
}

namespace {

// At most a few hundred bytes of a regular file; empty for anything else or on a read
// error (the stream library would throw on those).
std::string ReadSmallFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return {};
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

// Writes to a temporary file, syncs it and renames it over the target, so a crash leaves
// either no id file or a whole one.
bool WriteWhole(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::path temp = file.string() + ".tmp-" + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, file, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    int dir = open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace

std::string DeviceId::LoadOrCreate(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        // Anything but a readable file (a directory, say) is damage like a bad id.
        std::string text = ReadSmallFile(file);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        if (ValidId(text)) return text;
        std::filesystem::path aside = file.string() + ".corrupt-" + std::to_string(std::time(nullptr));
        std::filesystem::rename(file, aside, ec);
        Log::Error("device id file {} holds no valid id; {} and a new id made", file.string(),
                   ec ? "it could not be moved aside (" + ec.message() + ")" : "moved aside to " + aside.string());
    }
    std::string id = NewRandomId();
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!WriteWhole(file, id + "\n")) {
        Log::Error("cannot write device id file {}; the device will get another id next run", file.string());
    }
    return id;
}

std::string DeviceId::Get() {
    // One main thread: a plain cache is enough.
    static std::filesystem::path cachedFor;
    static std::string cached;
    std::filesystem::path file = Profile::Dir() / "device-id";
    if (cached.empty() || cachedFor != file) {
        cached = LoadOrCreate(file);
        cachedFor = file;
    }
    return cached;
}

}  // namespace platform
