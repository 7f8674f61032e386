#pragma once
// JSON trees (members keep their insertion order), a parse that never throws, and our
// own writer for the exact texts the save data and the backend expect.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

using Json = nlohmann::ordered_json;

// Parses text; nullopt when it is not JSON (error, when given, receives the reason).
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

struct JsonFormat {
    std::string_view memberSeparator = ", ";   // between object members
    std::string_view elementSeparator = ", ";  // between array elements
    // The game's numbers are 32-bit floats: a double that is exactly a float is written
    // as that float's shortest text (0.1f as 0.1, not 0.10000000149011612).
    bool floatsAs32Bit = true;
};

// Writes without any whitespace but the separators; no space after a colon. Strings are
// escaped (quote, backslash, control characters; other UTF-8 kept as is, broken UTF-8
// replaced by U+FFFD). Non-finite numbers are written as null.
//   WriteJson(j)       -> {"a":1, "b":[1, 2]}   (dictionary texts, the cloud-save payload)
//   WriteJson(j, ",")  -> {"V":["a","b"]}       (compact, as for stored lists)
std::string WriteJson(const Json& value, std::string_view separator = ", ");
std::string WriteJson(const Json& value, const JsonFormat& format);

// The shortest text that reads back as the same 32-bit float: 0.1f -> "0.1", 3.0f -> "3",
// 1e-5f -> "1e-05". NaN and infinities give "NaN", "Infinity", "-Infinity" (not JSON).
std::string FloatText(float value);

}  // namespace platform
