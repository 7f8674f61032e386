#pragma once
// The front end's flags on the app's command line (CLI11): --headless, --automation,
// --window WxH, --time-scale N and --seed N. The app adds its own options beside them.
#include "engine/sdl/FrontEnd.h"

namespace CLI {
class App;
}

namespace engine::sdl {

// Parsing fills `options`, which must outlive the parse; a bad value is a parse error.
void AddFrontEndFlags(CLI::App& app, FrontEndOptions& options);

}  // namespace engine::sdl
