#pragma once
// JSON text that a client sent inside a form field. The parser takes a NUL byte for the
// end of the text, so "{}" followed by a NUL and anything at all would pass as "{}": such
// text is refused whole (a NUL inside a JSON string is written \u0000).
#include <nlohmann/json.hpp>
#include <string_view>

namespace server {

inline nlohmann::ordered_json ParseClientJson(std::string_view text,
                                              nlohmann::ordered_json::parser_callback_t callback = nullptr) {
    if (text.find('\0') != std::string_view::npos) return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return nlohmann::ordered_json::parse(text, std::move(callback), false);
}

}  // namespace server
