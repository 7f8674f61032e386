#pragma once
// The rules for display names: what a player may choose, and the default a new
// account gets.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace server {

inline constexpr std::size_t kDisplayNameMin = 2;   // code points
inline constexpr std::size_t kDisplayNameMax = 32;

struct NameProblem {
    std::string description;
};

// The name as it will be stored (surrounding blanks trimmed), or why it is refused:
// besides its length, a name may hold no control, format (zero-width, joiners) or
// direction-control characters, which would make one name look like another.
std::variant<std::string, NameProblem> CheckDisplayName(std::string_view name);

// What two names that read alike have in common: compatibility-normalised (NFKC, case
// folded) and reduced to the confusable skeleton of Unicode's security mechanisms, so
// "Champion", "CHAMPION" and "Chаmpion" with a Cyrillic "а" share one key. Names are
// unique by this key. Empty when the text cannot be reduced (it is then not a valid name).
std::string DisplayNameKey(std::string_view name);

// "لاعب 17" for account 17; later attempts add a suffix in case a player already
// chose that very name.
std::string DefaultDisplayName(std::int64_t accountId, int attempt);

}  // namespace server
