#pragma once
// Files that hold secrets (login and push tokens): created readable by their owner only
// (mode 0600) from the first byte, written beside and renamed over, so a reader never
// sees half a file and nobody else ever sees any of it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Expected.h"

namespace platform {

Expected<void> WritePrivateFile(const std::filesystem::path& file, std::string_view text);
// The text of a private file; none when it does not exist. A file others could read is
// closed to them before it is read.
std::optional<std::string> ReadPrivateFile(const std::filesystem::path& file);

}  // namespace platform
