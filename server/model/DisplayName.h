#pragma once
// The rules for display names: what a player may choose, and the default a new
// account gets.
#include <string>
#include <string_view>
#include <variant>

namespace server {

inline constexpr std::size_t kDisplayNameMin = 2;   // code points
inline constexpr std::size_t kDisplayNameMax = 32;

struct NameProblem {
    std::string description;
};

// The name as it will be stored (surrounding blanks trimmed), or why it is refused.
std::variant<std::string, NameProblem> CheckDisplayName(std::string_view name);

// "لاعب 17" for account 17; later attempts add a suffix in case a player already
// chose that very name.
std::string DefaultDisplayName(std::int64_t accountId, int attempt);

}  // namespace server
