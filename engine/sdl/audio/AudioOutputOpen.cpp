/*
 * Opens the shared SDL mixer and returns it as an AudioOutput, or passes on its error.
 */
#include "engine/audio/AudioOutput.h"
#include "engine/sdl/audio/Mixer.h"

namespace engine {

platform::Expected<std::shared_ptr<AudioOutput>> OpenAudioOutput() {
    auto mixer = sdl::Mixer::Acquire();
    if (!mixer) return mixer.error();
    return std::shared_ptr<AudioOutput>(std::move(*mixer));
}

}  // namespace engine
