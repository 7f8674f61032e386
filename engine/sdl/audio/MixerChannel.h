#pragma once
// One SDL_mixer channel. The play position is counted from the bytes the mixer feeds
// the channel (an effect callback on the audio thread adds them to an atomic), so it
// follows what was actually mixed, not a clock of ours.
#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/audio/AudioChannel.h"

namespace engine::sdl {

class Mixer;

class MixerChannel final : public AudioChannel {
public:
    MixerChannel(std::shared_ptr<Mixer> mixer, int index);
    ~MixerChannel() override;
    MixerChannel(const MixerChannel&) = delete;
    MixerChannel& operator=(const MixerChannel&) = delete;

    void SetClip(AudioClipRef clip) override;
    const AudioClipRef& Clip() const override { return clip_; }
    void SetVolume(float volume) override;
    float Volume() const override { return volume_; }
    void SetLoop(bool loop) override { loop_ = loop; }
    bool Loop() const override { return loop_; }

    void Play() override;
    void Pause() override;
    void Stop() override;
    void Rewind() override;

    bool IsPlaying() const override;
    bool IsPaused() const override;
    double Position() const override;
    int Index() const { return index_; }

private:
    struct Progress {
        std::atomic<std::uint64_t> bytes{0};
    };
    static void CountMixed(int channel, void* stream, int length, void* progress);
    void StartFromBeginning();

    std::shared_ptr<Mixer> mixer_;
    int index_;
    AudioClipRef clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool startedLooping_ = false;  // the loop flag of the pass now playing
    std::unique_ptr<Progress> progress_ = std::make_unique<Progress>();
};

}  // namespace engine::sdl
