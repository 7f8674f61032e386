#pragma once
// UTF-8 checks for everything that comes off the wire: text is stored and echoed back
// as JSON, so malformed sequences are refused at the door.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace server {

bool IsValidUtf8(std::string_view text);
// Number of code points of valid UTF-8 text.
std::size_t CodePointCount(std::string_view text);
// True when the text holds a C0 or C1 control character or DEL.
bool HasControlCharacters(std::string_view text);
// The code points of the text; a malformed sequence becomes U+FFFD.
std::u32string CodePoints(std::string_view text);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace server
