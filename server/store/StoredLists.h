#pragma once
// How a list of question ids is kept in one text column ("3,17,42"), by every store.
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace server {

inline std::vector<int> ParseIds(std::string_view text) {
    std::vector<int> ids;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const auto piece = text.substr(0, comma);
        int id = 0;
        if (std::from_chars(piece.data(), piece.data() + piece.size(), id).ec == std::errc{}) ids.push_back(id);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return ids;
}

inline std::string JoinIds(const std::vector<int>& ids) {
    // Room for every id at its longest ("-2147483648,"), cut to what was written.
    std::string out(ids.size() * 12, '\0');
    char* at = out.data();
    char* const end = out.data() + out.size();
    for (int id : ids) {
        if (at != out.data()) *at++ = ',';
        at = std::to_chars(at, end, id).ptr;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

// The search key of a display name, as both databases compute it in SQL (the service
// normalises the search text the same way, SearchKey): these code points are dropped...
inline constexpr int kNameKeyDropped[] = {0x0640, 0x064B, 0x064C, 0x064D, 0x064E, 0x064F, 0x0650,
                                          0x0651, 0x0652, 0x0653, 0x0654, 0x0655, 0x0670};
// ...and these become the second of their pair, before the text is put in lower case.
inline constexpr int kNameKeyUnified[][2] = {{0x0622, 0x0627}, {0x0623, 0x0627}, {0x0625, 0x0627},
                                             {0x0671, 0x0627}, {0x0649, 0x064A}, {0x0629, 0x0647}};

}  // namespace server
