#pragma once
// Tolerant readers of JSON values that may be given bare or quoted, as stored dictionary
// members and loaded cloud-save values are: ints and floats that do not parse read 0; a
// bool is true for "true" and false for "false" in any letter case, otherwise true when
// its text is non-empty.
#include <cstdint>
#include <string>

#include "platform/Json.h"

namespace Tovaro::Storage::JsonText {

int32_t ReadInt(const platform::Json& value);
float ReadFloat(const platform::Json& value);
bool ReadBool(const platform::Json& value);
// The text of a scalar: strings as they are, numbers and bools as written, null as "".
std::string ReadString(const platform::Json& value);

}  // namespace Tovaro::Storage::JsonText
