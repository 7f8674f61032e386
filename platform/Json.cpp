/*
 * Turns text into JSON trees and trees back into text with exact control over separators, escapes
 * and number forms. Parsing is left to the library, with its exceptions turned into an empty
 * result. Writing walks the tree recursively, appending to one string, so stack use grows with
 * nesting depth; strings and floating-point numbers pass through helpers that keep the output
 * valid even for broken UTF-8 or non-finite values. The standalone float text shares the number
 * helper but has its own words for non-finite values.
 */
#include "platform/Json.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>

namespace platform {
namespace {

void AppendCodePointFFFD(std::string& out) { out += "\xEF\xBF\xBD"; }

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is broken.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 could only start overlong forms, and lead bytes above F4 would pass U+10FFFF. The
    // narrowed second-byte range does the same for longer forms: E0 80 80 is overlong and F4 90 80
    // 80 would be U+110000, so both give 0. ASCII also gives 0; WriteString handles it before
    // calling.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Tested before any following byte is read, so a sequence cut off by the end of the text
    // counts as broken.
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return n;
}

void WriteString(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            std::size_t n = Utf8Length(s, i);
            if (n == 0) {
                AppendCodePointFFFD(out);
                // Skips one byte only, so what follows is examined afresh: E2 82 before a quote
                // gives two replacement characters, and the quote is still escaped.
                ++i;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0x0f];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

template <typename T>
void AppendNumber(std::string& out, T value) {
    // Without a precision, to_chars writes the shortest text that reads back as the same T,
    // whatever the locale. A whole number gets no decimal point, so 3.0 is written as 3 and parses
    // back as an integer. On failure nothing is appended.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

void WriteDouble(std::string& out, double d, const JsonFormat& format) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // The range test comes first because casting a double beyond float's range is undefined. The
    // double 0.10000000149011612 equals a float and is written as 0.1; the double 0.1 equals none,
    // so it takes the other branch and also gives 0.1.
    if (format.floatsAs32Bit && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()) &&
        static_cast<double>(static_cast<float>(d)) == d) {
        AppendNumber(out, static_cast<float>(d));
    } else {
        AppendNumber(out, d);
    }
}

void Write(std::string& out, const Json& value, const JsonFormat& format) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [name, member] : value.items()) {
                if (!first) out += format.memberSeparator;
                first = false;
                WriteString(out, name);
                out += ':';
                Write(out, member, format);
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& element : value) {
                if (!first) out += format.elementSeparator;
                first = false;
                Write(out, element, format);
            }
            out += ']';
            break;
        }
        case Json::value_t::string: WriteString(out, value.get_ref<const std::string&>()); break;
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
        case Json::value_t::number_integer: AppendNumber(out, value.get<std::int64_t>()); break;
        case Json::value_t::number_unsigned: AppendNumber(out, value.get<std::uint64_t>()); break;
        case Json::value_t::number_float: WriteDouble(out, value.get<double>(), format); break;
        case Json::value_t::binary: {
            out += '[';
            bool first = true;
            for (auto byte : value.get_binary()) {
                if (!first) out += format.elementSeparator;
                first = false;
                AppendNumber(out, static_cast<unsigned>(byte));
            }
            out += ']';
            break;
        }
        case Json::value_t::null:
        case Json::value_t::discarded: out += "null"; break;
    }
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        // Written only on failure; after a successful parse the caller's string is unchanged.
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::string WriteJson(const Json& value, std::string_view separator) {
    JsonFormat format;
    format.memberSeparator = separator;
    format.elementSeparator = separator;
    return WriteJson(value, format);
}

std::string WriteJson(const Json& value, const JsonFormat& format) {
    std::string out;
    Write(out, value, format);
    return out;
}

std::string FloatText(float value) {
    // Handled here because to_chars would write nan and inf instead of these words.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    std::string out;
    AppendNumber(out, value);
    return out;
}

}  // namespace platform
