// The cloud-save payload reader: a payload it accepts merges into a stored one (and into
// the result of an earlier merge) without a crash, and the merge is again acceptable.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/model/CloudSavePayload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The input may hold a stored payload and a save, split at the first NUL.
    const std::size_t split = text.find('\0');
    const std::string_view save = split == std::string_view::npos ? text : text.substr(split + 1);
    if (server::CheckSavePayload(save)) return 0;
    std::optional<std::string> stored;
    if (split != std::string_view::npos) {
        const std::string_view first = text.substr(0, split);
        if (!server::CheckSavePayload(first)) stored = std::string(first);
    }
    const std::string merged = server::MergeSavePayload(stored, save);
    if (server::CheckSavePayload(merged)) std::abort();
    // Saving the same keys twice changes nothing (the order of keys inside a group aside:
    // a key the save names in two groups moves to the end of the later one).
    const std::string again = server::MergeSavePayload(merged, save);
    if (nlohmann::json::parse(again) != nlohmann::json::parse(merged)) std::abort();
    return 0;
}
