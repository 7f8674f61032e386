#pragma once
// Where the player's files live: $XDG_DATA_HOME/qilaa/<profile>/ (~/.local/share when
// XDG_DATA_HOME is unset), profile "default" unless another is selected.
#include <filesystem>
#include <string>

namespace platform {

class Profile {
public:
    // --profile NAME. Names are folder names: letters, digits, "-", "_", "." only; any
    // other name is refused with an error and the current profile stays.
    static bool Select(const std::string& name);
    static const std::string& Name();
    static std::filesystem::path Dir();                    // created on first call
    // Tests point the profile at a folder of their own.
    static void UseDir(const std::filesystem::path& dir);
};

}  // namespace platform
