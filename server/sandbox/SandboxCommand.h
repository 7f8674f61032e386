#pragma once
// The operator's commands for the sandbox social network (qilaa-server sandbox ...):
// accounts, friendships and permissions for test set-ups, written straight to the
// sandbox database of a data folder.
#include <iosfwd>
#include <string>
#include <vector>

namespace server::sandbox {

// args are the positional words after "sandbox". Returns the process exit code.
int RunSandboxCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                      std::ostream& err);

// "push list": the messages the sandbox push service recorded (PushCommand.cpp).
int RunPushCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                   std::ostream& err);

// The usage lines the server's --help shows.
extern const char* const kSandboxUsage;

}  // namespace server::sandbox
