/*
 * Parses the option's word first and hands the result to the sandbox service only when there is
 * one.
 */
#include "game/market/AdsBuildSettings.h"

#include <string>

#include "platform/Log.h"
#include "platform/ads/SandboxAdService.h"

bool ConfigureSandboxAds(std::string_view mode) {
    const auto fill = platform::ads::SandboxAdSettings::ParseFill(mode);
    if (!fill) {
        platform::Log::Error("--ads takes none, fill or fail, not \"{}\"", mode);
        return false;
    }
    platform::ads::SandboxAdService::UseFill(*fill);
    return true;
}
