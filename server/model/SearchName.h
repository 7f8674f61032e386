#pragma once
// The form in which display names are searched: players type names without the marks
// and with whichever alef, yaa or taa marbuta their keyboard offers.
#include <string>
#include <string_view>

namespace server {

// Drops tatweel and the Arabic vowel and hamza marks, writes alef with madda or hamza
// (and wasla) as plain alef, alef maqsura as yaa, taa marbuta as haa, and Latin letters in
// lower case. The stored names' keys are made by the same rules in the database.
// `text` must be valid UTF-8.
std::string SearchKey(std::string_view text);

}  // namespace server
