/*
 * Plays one clip at a time on a numbered mixer channel and reports how far it has got. Each start
 * halts the channel, zeroes the byte counter, fetches the converted clip and attaches the counting
 * effect. The audio thread adds to the counter while Position reads it, which is why it is atomic.
 */
#include "engine/sdl/audio/MixerChannel.h"

#include <SDL_mixer.h>

#include <cmath>

#include "engine/sdl/audio/Mixer.h"

namespace engine::sdl {

MixerChannel::MixerChannel(std::shared_ptr<Mixer> mixer, int index) : mixer_(std::move(mixer)), index_(index) {
    Mix_Volume(index_, MIX_MAX_VOLUME);
}

MixerChannel::~MixerChannel() {
    // Halting removes the counting effect before its progress record goes.
    mixer_->ReleaseChannel(index_);
}

void MixerChannel::CountMixed(int, void*, int length, void* progress) {
    static_cast<Progress*>(progress)->bytes.fetch_add(static_cast<std::uint64_t>(length), std::memory_order_relaxed);
}

void MixerChannel::SetClip(AudioClipRef clip) {
    // Setting the clip already held leaves playback untouched; a different one stops the channel
    // first.
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void MixerChannel::SetVolume(float volume) {
    volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    // MIX_MAX_VOLUME is 128, so a volume of 0.5 becomes 64.
    Mix_Volume(index_, static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
}

void MixerChannel::StartFromBeginning() {
    Mix_HaltChannel(index_);
    progress_->bytes.store(0, std::memory_order_relaxed);
    Mix_Chunk* chunk = mixer_->Chunk(clip_);
    if (!chunk) return;
    // Kept apart from loop_, because SetLoop during playback takes effect only at the next start.
    startedLooping_ = loop_;
    if (Mix_PlayChannel(index_, chunk, loop_ ? -1 : 0) < 0) return;
    Mix_RegisterEffect(index_, &MixerChannel::CountMixed, nullptr, progress_.get());
}

void MixerChannel::Play() {
    // Only a paused channel resumes; one that is already playing starts over.
    if (IsPaused()) {
        Mix_Resume(index_);
        return;
    }
    StartFromBeginning();
}

void MixerChannel::Pause() {
    if (Mix_Playing(index_)) Mix_Pause(index_);
}

void MixerChannel::Stop() {
    Mix_HaltChannel(index_);
    progress_->bytes.store(0, std::memory_order_relaxed);
}

void MixerChannel::Rewind() {
    if (!Mix_Playing(index_)) return;  // a stopped channel starts at the beginning anyway
    const bool paused = IsPaused();
    StartFromBeginning();
    if (paused) Mix_Pause(index_);
}

bool MixerChannel::IsPlaying() const { return Mix_Playing(index_) && !Mix_Paused(index_); }

bool MixerChannel::IsPaused() const { return Mix_Playing(index_) && Mix_Paused(index_); }

// At 4 bytes per frame and 44100 Hz, 441000 bytes are 2.5 seconds. For a 2 second clip that reads
// 0.5 when looping and 2 when not.
double MixerChannel::Position() const {
    if (!Mix_Playing(index_) || mixer_->BytesPerFrame() <= 0 || mixer_->Frequency() <= 0) return 0;
    const double seconds = static_cast<double>(progress_->bytes.load(std::memory_order_relaxed)) /
                           mixer_->BytesPerFrame() / mixer_->Frequency();
    const double length = clip_ ? clip_->Length() : 0;
    if (startedLooping_ && length > 0) return std::fmod(seconds, length);
    return length > 0 && seconds > length ? length : seconds;
}

}  // namespace engine::sdl
