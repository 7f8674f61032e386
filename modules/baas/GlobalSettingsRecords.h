#pragma once
// Request and result records of the global settings: tunable numbers the backend hands
// out as "NAME:value" texts.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "modules/baas/Request.h"
#include "modules/baas/Result.h"

namespace Tovaro::BaaS {

struct GetGlobalSettingsRequest : request {
    std::optional<std::string> Type;  // not sent
    std::vector<std::string> Types;
    std::optional<std::string> ValueIfNull;
    std::optional<std::string> GameVersion;
};

struct GetGlobalSettingsResult : result {
    static constexpr std::string_view TypeName = "GetGlobalSettingsResult";

    std::string Value;
    // Built from StringValues once the reply is read; never read from the JSON.
    std::map<std::string, std::string, std::less<>> Values;
    std::vector<std::string> StringValues;

    void Read(JsonFields& f);
};

}  // namespace Tovaro::BaaS
