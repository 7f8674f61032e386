#pragma once
// The platform's audio over SDL_mixer: opens the output once per process (shared by
// everyone holding the Mixer) and hands out playback channels. Without a sound device,
// or when asked to (headless runs, tests), it opens SDL's "dummy" driver, which plays
// in real time into nothing, so a channel's playing state and position stay real.
#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioChannel.h"
#include "engine/audio/AudioOutput.h"
#include "platform/Expected.h"

namespace engine::sdl {

class Mixer : public AudioOutput, public std::enable_shared_from_this<Mixer> {
    struct Key {};

public:
    // The open mixer, or a newly opened one, or why no output could be opened at all.
    static platform::Expected<std::shared_ptr<Mixer>> Acquire();
    // Use the dummy driver when the mixer is next opened (headless runs and tests).
    static void PreferDummyDriver(bool on);

    Mixer(Key, std::string driver, int frequency, int channels, Uint16 format, int bytesPerFrame);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    std::unique_ptr<AudioChannel> CreateChannel() override;
    const std::string& Driver() const { return driver_; }
    int Frequency() const { return frequency_; }
    int BytesPerFrame() const { return bytesPerFrame_; }

    // The clip converted to the output's format, made once per clip; null (with a
    // warning) when SDL_mixer refuses it.
    Mix_Chunk* Chunk(const AudioClipRef& clip);
    void ReleaseChannel(int index);

private:
    std::string driver_;
    int frequency_;
    int outputChannels_;
    Uint16 outputFormat_;
    int bytesPerFrame_;
    int allocated_ = 0;
    std::vector<int> freeChannels_;
    // A clip's samples in the output's format and the chunk that plays them. The clip is
    // kept alive beside them, so its address is never reused.
    struct LoadedClip {
        AudioClipRef clip;
        std::vector<std::uint8_t> pcm;
        Mix_Chunk* chunk;
    };
    std::map<const AudioClip*, LoadedClip> chunks_;
};

}  // namespace engine::sdl
