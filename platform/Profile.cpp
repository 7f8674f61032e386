#include "platform/Profile.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/Log.h"

namespace platform {
namespace {

struct ProfileState {
    std::string name = "default";
    std::optional<std::filesystem::path> testDir;
};

ProfileState& State() {
    static ProfileState state;
    return state;
}

// A profile name becomes a folder name; anything that could climb out of qilaa/ or
// name a hidden or odd folder is refused.
bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return name.front() != '.';
}

std::filesystem::path DataHome() {
    // XDG: a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share";
    }
    return std::filesystem::temp_directory_path();
}

}  // namespace

bool Profile::Select(const std::string& name) {
    if (!ValidName(name)) {
        Log::Error("profile name \"{}\" refused: use letters, digits, '-', '_' or '.' (at most 64)", name);
        return false;
    }
    State().name = name;
    State().testDir.reset();
    return true;
}

const std::string& Profile::Name() { return State().name; }

std::filesystem::path Profile::Dir() {
    auto& s = State();
    std::filesystem::path dir = s.testDir ? *s.testDir : DataHome() / "qilaa" / s.name;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) Log::Error("cannot create profile folder {}: {}", dir.string(), ec.message());
    return dir;
}

void Profile::UseDir(const std::filesystem::path& dir) { State().testDir = dir; }

}  // namespace platform
