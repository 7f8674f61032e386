#pragma once
// The cloud-save payload: the changed keys and their values grouped by type ("int",
// "float", "bool", "string"). The writer produces the one exact text the backend keeps;
// the reader takes any JSON object and is forgiving about how values are spelled.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "modules/baas/Error.h"
#include "modules/storage/StorageItem.h"

namespace Tovaro::Storage {

struct PayloadValue {
    StackType Type = StackType::Int;
    std::string Key;
    std::variant<int32_t, float, bool, std::string> Value;
};

// Groups always come out as "int", "float", "bool", "string" (empty ones left out);
// within a group the values keep the order they are given in. Members are separated by
// ", ", floats written as 32-bit float texts, names and strings JSON-escaped.
std::string WriteSavePayload(const std::vector<PayloadValue>& values);

// The group name of a stack type and back.
std::string_view GroupName(StackType type);
std::optional<StackType> GroupType(std::string_view name);

struct PayloadReadResult {
    // The values in the text's order (group by group); empty when Error is set.
    std::vector<PayloadValue> Values;
    std::optional<BaaS::Error> Error;
    std::string Problem;  // why the text was refused, for the log
};

// MissingData for a text that holds no JSON value at all (empty, blank, null);
// WrongDataPassed for one that does not parse, is no object, or has a member other than
// the four groups (or a group that is no object). Values that do not read as their
// group's type become that type's default.
PayloadReadResult ReadSavePayload(std::string_view text);

// The value texts of the loaded payload, read as their type (also used by tests).
int32_t PayloadInt(std::string_view text);
float PayloadFloat(std::string_view text);
bool PayloadBool(std::string_view text);

}  // namespace Tovaro::Storage
