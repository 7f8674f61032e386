#include "engine/audio/AudioOutput.h"
#include "engine/sdl/audio/Mixer.h"

namespace engine {

platform::Expected<std::shared_ptr<AudioOutput>> OpenAudioOutput() {
    sdl::MixerOpen open = sdl::Mixer::Acquire();
    if (!open.mixer) return platform::Error{open.error};
    return std::shared_ptr<AudioOutput>(std::move(open.mixer));
}

}  // namespace engine
