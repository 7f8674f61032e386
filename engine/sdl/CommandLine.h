#pragma once
// Reads the front end's flags from the command line: --headless, --automation,
// --window WxH, --time-scale N, --seed N. Every other argument is left, in order, for
// the app (--profile, --backend, --store-sandbox, --ads, ...).
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sdl/FrontEnd.h"

namespace engine {

struct CommandLine {
    sdl::FrontEndOptions options;
    std::vector<std::string> rest;
    std::string error;  // a bad value for one of our flags; empty when all is well
    bool ok() const { return error.empty(); }

    static CommandLine Parse(int argc, const char* const* argv);
    static CommandLine Parse(std::span<const std::string> args);
    // Takes "--flag VALUE" or "--flag=VALUE" out of the remaining arguments.
    std::optional<std::string> TakeValue(std::string_view flag);
    // Takes a bare "--flag" out of the remaining arguments.
    bool TakeFlag(std::string_view flag);
    static const char* Usage();
};

}  // namespace engine
