/*
 * Splits a form body at '&' and each pair at its first '=', and only then decodes the halves, so
 * an escaped %26 or %3D stays part of the text. UTF-8 is checked after decoding, since escapes can
 * produce any byte. The first fault ends the parse and drops the fields gathered so far; otherwise
 * they keep the body's order, duplicates included.
 */
#include "server/http/FormParser.h"

#include <optional>

#include "server/http/Utf8.h"

namespace server {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Runs of plain characters, most of a value, are copied whole (found by a plain
        // loop: find_first_of looks each character up in the set with a call of its own).
        std::size_t end = i;
        while (end < in.size() && in[end] != '+' && in[end] != '%') ++end;
        if (end != i) {
            out.append(in.substr(i, end - i));
            // The loop's ++i then lands on end, the '+' or '%' that stopped the run.
            i = end - 1;
            continue;
        }
        const char c = in[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" has i 0 and size 2, so it is refused,
            // while "%41" gives 4 * 16 + 1 = 65, 'A'.
            if (i + 2 >= in.size()) return std::nullopt;
            const int hi = HexValue(in[i + 1]);
            const int lo = HexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::variant<FormFields, FormError> ParseForm(std::string_view body) {
    FormFields fields;
    std::size_t pairs = 1;
    for (auto at = body.find('&'); at != std::string_view::npos; at = body.find('&', at + 1)) ++pairs;
    fields.reserve(pairs);
    while (!body.empty()) {
        const std::size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
        if (pair.empty()) continue;  // "a=b&&c=d" and a trailing "&" are harmless

        const std::size_t eq = pair.find('=');
        // Without '=' eq is npos, so the whole pair is the name and the value is empty; "a=b=c"
        // gives a and "b=c".
        auto name = Unescape(pair.substr(0, eq));
        if (!name) return FormError{"broken form encoding", {}};
        if (!IsValidUtf8(*name)) return FormError{"invalid UTF-8", {}};
        auto value = Unescape(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
        if (!value) return FormError{"broken form encoding", *name};
        if (!IsValidUtf8(*value)) return FormError{"invalid UTF-8", *name};
        fields.emplace_back(std::move(*name), std::move(*value));
    }
    return fields;
}

}  // namespace server
