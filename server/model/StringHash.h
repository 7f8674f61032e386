#pragma once
// A hash for maps keyed by std::string that can be searched with a std::string_view
// (with std::equal_to<>), so a look-up copies no key.
#include <cstddef>
#include <functional>
#include <string_view>

namespace server {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace server
