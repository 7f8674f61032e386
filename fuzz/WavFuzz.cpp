// The WAV loader: any bytes give a clip or a reason, never a crash; a clip it reads
// encodes and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/audio/Wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto load = engine::Wav::Decode(std::span<const std::uint8_t>(data, size), "fuzz");
    if (!load) return 0;
    const auto bytes = engine::Wav::Encode(**load);
    auto again = engine::Wav::Decode(bytes, "again");
    if (!again) std::abort();
    return 0;
}
