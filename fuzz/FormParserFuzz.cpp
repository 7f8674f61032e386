// The form body parser: any bytes give fields or a refusal, never a crash, and every
// field it hands on is valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "server/http/FormParser.h"
#include "server/http/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    auto parsed = server::ParseForm(body);
    if (auto* fields = std::get_if<server::FormFields>(&parsed)) {
        for (const auto& [name, value] : *fields) {
            if (!server::IsValidUtf8(name) || !server::IsValidUtf8(value)) std::abort();
            if (name.size() > size || value.size() > size) std::abort();
        }
    }
    return 0;
}
