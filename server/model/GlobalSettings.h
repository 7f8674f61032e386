#pragma once
// The global settings the game asks for at start-up, with the game's own defaults, and
// the checks an operator's change must pass.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace server {

struct SettingDefault {
    std::string_view name;
    std::string_view value;
    bool decimal;  // read by the game as a decimal number rather than an integer
};

std::span<const SettingDefault> DefaultSettings();

// Why NAME=VALUE cannot be stored, or nullopt when it can. Names the game knows must
// carry a number of the kind the game reads; any other name must be a plain word.
// Neither may hold ':' or ',', which the wire format uses as separators.
std::optional<std::string> CheckSetting(std::string_view name, std::string_view value);

}  // namespace server
