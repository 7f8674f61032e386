/*
 * Passes a repeating warning to the log once per interval and counts the ones held back for the
 * next line logged.
 */
#include "server/http/ThrottledWarning.h"

#include <string>

#include "server/Log.h"

namespace server {

bool ThrottledWarning::Report(std::string_view line) {
    const auto now = std::chrono::steady_clock::now();
    // logged_ lets the first report through whatever the clock reads.
    if (logged_ && now - last_ < interval_) {
        ++unreported_;
        return false;
    }
    std::string text(line);
    if (unreported_ > 0)
        text += " (" + std::to_string(unreported_) + " more since the last report)";
    Log::Warning(text);
    last_ = now;
    logged_ = true;
    unreported_ = 0;
    return true;
}

}  // namespace server
