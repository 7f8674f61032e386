#pragma once
// Form bodies as the game posts them, for tests that speak to a backend themselves.
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A form body: letters, digits and -_. as they are, every other byte as %XX.
inline std::string FormEncode(const Fields& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        if (!out.empty()) out += '&';
        for (const std::string* s : {&k, &v}) {
            for (unsigned char c : *s) {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
                    out.push_back(static_cast<char>(c));
                } else {
                    char buf[4];
                    std::snprintf(buf, sizeof buf, "%%%02X", c);
                    out += buf;
                }
            }
            if (s == &k) out += '=';
        }
    }
    return out;
}

}  // namespace testsupport
