#pragma once
// Parses an application/x-www-form-urlencoded body into ordered fields, refusing broken
// percent escapes and text that is not UTF-8 (and naming the field at fault).
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace server {

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct FormError {
    std::string problem;  // "broken form encoding" or "invalid UTF-8"
    std::string field;    // the field's name when it could be decoded, else empty
};

std::variant<FormFields, FormError> ParseForm(std::string_view body);

}  // namespace server
