#pragma once
// The device's audio output: hands out playback channels. The audio layer the program
// links (engine/sdl/audio) opens it; without a sound device it plays into nothing, so a
// channel's playing state and position stay real.
#include <memory>

#include "engine/audio/AudioChannel.h"
#include "platform/Expected.h"

namespace engine {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual std::unique_ptr<AudioChannel> CreateChannel() = 0;
};

// The process's open output (shared by everyone holding it), or why none could be opened.
platform::Expected<std::shared_ptr<AudioOutput>> OpenAudioOutput();

}  // namespace engine
