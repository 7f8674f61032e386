#pragma once
// A sound held in memory: 16-bit PCM samples at one rate, mono or interleaved stereo.
// Clips are shared read-only between the channels that play them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;

    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double Length() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0; }
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine
