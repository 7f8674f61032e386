#pragma once
// The line shown wherever the player waits on a request that failed and is being tried
// again: start-up's loading line, the veil over every scene, the lists' own lines.
#include <string_view>

inline constexpr std::string_view kRetryingCaption = "جارٍ إعادة المحاولة…";
