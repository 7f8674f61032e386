/*
 * Registers the command-line options and checks and converts their texts. For --window,
 * --time-scale and --seed, CLI11 first runs the validator, which parses into throwaway locals, and
 * calls the option's function only when the text has passed; that function parses it again into
 * options. This is why these functions can ignore the result of the parse.
 */
#include "engine/sdl/FrontEndFlags.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>

namespace engine::sdl {
namespace {

// Succeeds just when the whole text is a number: "12" passes, while "12px" stops at the p, short
// of the end, and a value too large for T gives an error code.
template <class T>
bool Number(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool WindowSize(std::string_view s, int& w, int& h) {
    // "800x600" splits at index 3 into 800 and 600. "800x" fails on the missing height after w has
    // been set, so w and h can't be relied on when the result is false.
    const std::size_t x = s.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    return Number(s.substr(0, x), w) && Number(s.substr(x + 1), h) && w >= 120 && h >= 120 && w <= 8192 &&
           h <= 8192;
}

}  // namespace

void AddFrontEndFlags(CLI::App& app, FrontEndOptions& options) {
    app.add_flag("--headless", options.headless, "run without a window (drawing still happens offscreen, so "
                                                 "screenshots work)");
    app.add_flag("--automation", options.automation,
                 "read driver commands on standard input, one JSON answer a line on standard output (logs go to "
                 "standard error and the log file)");
    app.add_option_function<std::string>(
           "--window",
           [&options](const std::string& text) { WindowSize(text, options.width, options.height); },
           "logical screen size, default 540x960")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                int w = 0, h = 0;
                return WindowSize(text, w, h) ? "" : "wants WIDTHxHEIGHT between 120 and 8192, not \"" + text + "\"";
            },
            ""))
        ->type_name("WxH");
    app.add_option_function<std::string>(
           "--time-scale",
           [&options](const std::string& text) {
               double scale = 1;
               Number(std::string_view(text), scale);
               options.timeScale = static_cast<float>(scale);
           },
           "run game time N times as fast (above 0, up to 1000)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                double scale = 0;
                // from_chars also reads "inf" and "nan", which must not become a time scale.
                if (Number(std::string_view(text), scale) && std::isfinite(scale) && scale > 0 && scale <= 1000)
                    return "";
                return "wants a number above 0 (up to 1000), not \"" + text + "\"";
            },
            ""))
        ->type_name("N");
    app.add_option_function<std::string>(
           "--seed",
           [&options](const std::string& text) {
               std::uint64_t seed = 0;
               Number(std::string_view(text), seed);
               options.seed = seed;
           },
           "seed of the game's random numbers (logged when left out)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                std::uint64_t seed = 0;
                // from_chars takes no minus sign for an unsigned type, so "-1" is refused.
                return Number(std::string_view(text), seed) ? "" : "wants a whole number, not \"" + text + "\"";
            },
            ""))
        ->type_name("N");
}

}  // namespace engine::sdl
