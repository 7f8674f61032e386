#include "modules/baas/NetworkRecords.h"

namespace Tovaro::BaaS {

std::string ManualRPCParametersHolder::ToJson() const {
    Json out = Json::object();
    out["Types"] = Types;
    out["Values"] = Values;
    // Values are the game's own texts; a stray bad byte must not stop the call.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Tovaro::BaaS
