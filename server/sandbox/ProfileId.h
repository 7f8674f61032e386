#pragma once
// Sandbox profile ids are the accounts' ids in plain decimal, as the graph writes them.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server::sandbox {

inline std::optional<std::int64_t> ProfileAccountId(std::string_view text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v <= 0) return std::nullopt;
    if (std::to_string(v) != text) return std::nullopt;  // "007" names no profile
    return v;
}

}  // namespace server::sandbox
