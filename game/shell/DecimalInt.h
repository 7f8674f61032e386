#pragma once
// Backend ids and map node numbers arrive as decimal text: the number at its start, 0
// when it starts with none.
#include <charconv>
#include <string_view>

inline int DecimalInt(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
