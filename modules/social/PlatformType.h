#pragma once
// The social platforms the layer can name; only Facebook has an implementation.
#include <string>

namespace Tovaro::Social {

enum class PlatformType { Facebook = 0, GPlus = 1 };

// "Facebook", "GPlus": the names the log lines use.
std::string ToString(PlatformType type);

}  // namespace Tovaro::Social
