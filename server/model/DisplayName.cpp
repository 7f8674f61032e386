#include "server/model/DisplayName.h"

#include <cstdint>

#include "server/http/Utf8.h"

namespace server {

std::variant<std::string, NameProblem> CheckDisplayName(std::string_view name) {
    if (!IsValidUtf8(name)) return NameProblem{"the name is not valid UTF-8"};
    if (HasControlCharacters(name)) return NameProblem{"the name holds control characters"};
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    const std::size_t length = CodePointCount(name);
    if (length < kDisplayNameMin) return NameProblem{"the name is too short"};
    if (length > kDisplayNameMax) return NameProblem{"the name is too long"};
    return std::string(name);
}

std::string DefaultDisplayName(std::int64_t accountId, int attempt) {
    std::string name = "لاعب " + std::to_string(accountId);
    if (attempt > 0) name += "-" + std::to_string(attempt + 1);
    return name;
}

}  // namespace server
