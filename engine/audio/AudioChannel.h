#pragma once
// One playback channel of the platform's audio: the clip it plays, its volume and loop
// flag, whether it is playing now and how far into the clip it is. A paused channel
// keeps its place; Play after Pause goes on from there, Play otherwise starts the clip
// from its beginning.
#include "engine/audio/AudioClip.h"

namespace engine {

class AudioChannel {
public:
    virtual ~AudioChannel() = default;

    virtual void SetClip(AudioClipRef clip) = 0;
    virtual const AudioClipRef& Clip() const = 0;
    virtual void SetVolume(float volume) = 0;  // 0..1
    virtual float Volume() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual bool Loop() const = 0;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Back to the clip's beginning; a playing channel goes on playing from there.
    virtual void Rewind() = 0;

    // True while the clip is heard: not paused, not stopped, not run to its end.
    virtual bool IsPlaying() const = 0;
    virtual bool IsPaused() const = 0;
    // Seconds into the clip (within one pass of a looping clip).
    virtual double Position() const = 0;
};

}  // namespace engine
