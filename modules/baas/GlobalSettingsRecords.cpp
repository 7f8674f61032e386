#include "modules/baas/GlobalSettingsRecords.h"

#include "platform/Log.h"

namespace Tovaro::BaaS {

void GetGlobalSettingsResult::Read(JsonFields& f) {
    result::Read(f);
    f("Value", Value)("StringValues", StringValues);
    Values.clear();
    for (const auto& entry : StringValues) {
        // "NAME:value"; anything after a second ':' is not part of the value.
        const auto colon = entry.find(':');
        if (colon == std::string::npos) {
            // One bad entry should not cost the game every other setting.
            platform::Log::Warning("Global setting without ':' skipped: {}", entry);
            continue;
        }
        std::string name = entry.substr(0, colon);
        const auto end = entry.find(':', colon + 1);
        std::string value = entry.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
        if (!Values.emplace(std::move(name), std::move(value)).second)
            platform::Log::Warning("Global setting given twice, first kept: {}", entry);
    }
}

}  // namespace Tovaro::BaaS
