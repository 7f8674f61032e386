#pragma once
// Reads and writes clips as RIFF/WAVE files of 16-bit PCM, the format the game's own
// generated sounds are stored in.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "platform/Expected.h"

namespace engine {

class Wav {
public:
    static std::vector<std::uint8_t> Encode(const AudioClip& clip);
    // Only 16-bit PCM, mono or stereo; anything else is refused with a reason.
    static platform::Expected<AudioClipRef> Decode(std::span<const std::uint8_t> bytes, std::string name);
    // Written to a temporary name and renamed, so a killed write never leaves half a file.
    static platform::Expected<void> WriteFile(const std::filesystem::path& file, const AudioClip& clip);
    static platform::Expected<AudioClipRef> ReadFile(const std::filesystem::path& file);
};

}  // namespace engine
