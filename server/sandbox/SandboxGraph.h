#pragma once
// The graph requests of the sandbox network ("graph" with a method and a path such as
// "me/friends?limit=25"): the caller's own node and its edges, from a table.
#include "server/api/Request.h"
#include "server/sandbox/SandboxCall.h"

namespace server::sandbox {

Reply Graph(Call& c);

}  // namespace server::sandbox
