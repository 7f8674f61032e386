/*
 * Splits the command line into front-end options and leftovers for the app. Parse fills options,
 * stops at the first bad value with error set, and moves arguments it does not know into rest.
 * TakeValue and TakeFlag then remove entries from rest, so what remains there afterwards was
 * claimed by nobody.
 */
#include "engine/sdl/CommandLine.h"

#include <charconv>
#include <cmath>

namespace engine {
namespace {

// Succeeds only when the whole text is consumed: "12" parses, while "12a" stops at the a and
// fails, as does empty text.
template <class T>
bool Number(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Splits at the first x, so "540x960" gives 540 and 960, while "540x960x2" fails on "960x2". w and
// h are written as they parse, so use them only when this returns true.
bool WindowSize(std::string_view s, int& w, int& h) {
    const std::size_t x = s.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    return Number(s.substr(0, x), w) && Number(s.substr(x + 1), h) && w >= 120 && h >= 120 && w <= 8192 &&
           h <= 8192;
}

}  // namespace

const char* CommandLine::Usage() {
    return "--headless (no window)  --automation (commands on standard input)  --window WxH (logical size, "
           "default 540x960)  --time-scale N  --seed N";
}

CommandLine CommandLine::Parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args);
}

CommandLine CommandLine::Parse(std::span<const std::string> args) {
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view value;
        bool inlineValue = false;
        std::string_view name = arg;
        // Only arguments starting with "--" are split at the first equals sign; "a=b" stays whole.
        if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        // Uses the inline value or else consumes the next argument, advancing i so the loop does
        // not see it again.
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                cl.error = std::string(name) + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        // With an inline value, as in "--headless=1", this does not match and the argument goes to
        // rest.
        if (name == "--headless" && !inlineValue) {
            cl.options.headless = true;
        } else if (name == "--automation" && !inlineValue) {
            cl.options.automation = true;
        } else if (name == "--window") {
            if (!takeValue()) break;
            if (!WindowSize(value, cl.options.width, cl.options.height)) {
                cl.error = "--window wants WIDTHxHEIGHT between 120 and 8192, not \"" + std::string(value) + "\"";
                break;
            }
        } else if (name == "--time-scale") {
            if (!takeValue()) break;
            double scale = 0;
            // from_chars also accepts "inf" and "nan"; NaN would pass both range comparisons, so
            // it needs the isfinite test.
            if (!Number(value, scale) || !std::isfinite(scale) || scale <= 0 || scale > 1000) {
                cl.error = "--time-scale wants a number above 0 (up to 1000), not \"" + std::string(value) + "\"";
                break;
            }
            cl.options.timeScale = static_cast<float>(scale);
        } else if (name == "--seed") {
            if (!takeValue()) break;
            std::uint64_t seed = 0;
            if (!Number(value, seed)) {
                cl.error = "--seed wants a whole number, not \"" + std::string(value) + "\"";
                break;
            }
            cl.options.seed = seed;
        } else {
            cl.rest.emplace_back(arg);
        }
    }
    return cl;
}

// Takes the first match only. A flag standing last without a value stays in rest and yields
// nullopt.
std::optional<std::string> CommandLine::TakeValue(std::string_view flag) {
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& a = rest[i];
        if (a == flag && i + 1 < rest.size()) {
            std::string v = rest[i + 1];
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i), rest.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return v;
        }
        // The character right after the flag must be the equals sign, so "--ads" does not match
        // "--adsize=3".
        if (a.size() > flag.size() && a.starts_with(flag) && a[flag.size()] == '=') {
            std::string v = a.substr(flag.size() + 1);
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
            return v;
        }
    }
    return std::nullopt;
}

// Removes one occurrence per call; a repeated flag stays in rest.
bool CommandLine::TakeFlag(std::string_view flag) {
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (rest[i] == flag) {
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

}  // namespace engine
