#pragma once
// UTF-8 <-> code point conversion for the text pipeline. Broken input never stops a
// caller: each invalid byte decodes to U+FFFD so the rest of the text survives.
#include <string>
#include <string_view>

namespace platform::text {

std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view codePoints);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace platform::text
