#pragma once
// The cloud-save payload as the backend keeps it. A client sends only the keys it
// changed since its last save, so each save is merged into the stored payload key by
// key; a load then hands back every key the player ever saved.
#include <optional>
#include <string>
#include <string_view>

namespace server {

inline constexpr std::size_t kMaxSaveValueBytes = 48 * 1024;      // one save's "Value"
inline constexpr std::size_t kMaxStoredPayloadBytes = 512 * 1024;  // everything kept

// Why a payload was refused; nothing when it is a JSON object of the groups "int",
// "float", "bool" and "string", each an object of plain values.
std::optional<std::string> CheckSavePayload(std::string_view text);

// The stored payload with the save's values laid over it (a key that changed type moves
// to its new group). Both texts must have passed CheckSavePayload.
std::string MergeSavePayload(const std::optional<std::string>& stored, std::string_view save);

}  // namespace server
