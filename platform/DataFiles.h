#pragma once
// Where the game reads the data files it ships with (the map's castle records, the online
// match's art): PREFIX/share/qilaa/assets beside an installed program (cmake --install puts
// PREFIX/bin/qilaa there), else the assets folder of the source tree it was built from.
#include <filesystem>

namespace platform {

std::filesystem::path AssetsDir();

// The folder `installed` (relative to the prefix) when the running program sits in an
// installed PREFIX/bin and that folder exists; `built` otherwise.
std::filesystem::path InstalledOr(const std::filesystem::path& installed, const std::filesystem::path& built);

}  // namespace platform
