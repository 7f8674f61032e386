#pragma once
// The exact JSON texts the storage items and the cloud save write: members in their
// order, ", " between members and elements, ":" with no space, no other whitespace, and
// floats in the short text of a 32-bit float. Parsing never throws.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Tovaro::Storage::JsonText {

std::string Write(const nlohmann::ordered_json& value);
// Up to seven significant digits, a point as decimal separator ("0.1", "3", "1.5e+10").
std::string FloatText(float value);
// Empty when the text is not JSON.
std::optional<nlohmann::ordered_json> Parse(std::string_view text);

// Tolerant readers of a value that may be bare or quoted: ints and floats that do not
// parse read 0; a bool is true for "true" and false for "false" in any letter case,
// otherwise true when the text is non-empty.
int32_t ReadInt(const nlohmann::ordered_json& value);
float ReadFloat(const nlohmann::ordered_json& value);
bool ReadBool(const nlohmann::ordered_json& value);
// The text of a scalar: strings as they are, numbers and bools as written.
std::string ReadString(const nlohmann::ordered_json& value);

}  // namespace Tovaro::Storage::JsonText
