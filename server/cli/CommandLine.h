#pragma once
// The qilaa-server command line: serving, the operator's settings commands and a check
// of the question bank. Kept apart from main() so that tests run it in-process.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace server {

class Server;

// Runs one command and returns the process exit code. `serve` is called once the
// server listens and returns when it should stop (main waits for SIGINT/SIGTERM there).
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<void(Server&)>& serve);

}  // namespace server
