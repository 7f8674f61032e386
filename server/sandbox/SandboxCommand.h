#pragma once
// The operator's commands for the sandbox social network (qilaa-server sandbox ...):
// accounts, friendships and permissions for test set-ups, written straight to the
// sandbox database of a data folder.
#include <functional>
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace server::sandbox {

// Adds "sandbox" and its sub-commands to the server's command line. The one the words
// choose is put in `chosen`, to run once parsing is done; it returns the exit code.
void AddSandboxCommands(CLI::App& app, std::function<int(std::ostream&, std::ostream&)>& chosen);

// "sandbox push list": the messages the sandbox push service recorded (PushCommand.cpp).
int ListPushMessages(const std::string& dataDir, std::ostream& out, std::ostream& err);

}  // namespace server::sandbox
