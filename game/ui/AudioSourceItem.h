#pragma once
// One playback channel of the audio service: the platform channel and the two flags
// that keep it booked while it waits to be played again (a pause) or to be heard again
// (the music mute).
#include <memory>

#include "engine/Component.h"
#include "engine/audio/AudioChannel.h"

class AudioSourceItem : public engine::Component {
public:
    explicit AudioSourceItem(std::unique_ptr<engine::AudioChannel> source = nullptr) : Source(std::move(source)) {}

    std::unique_ptr<engine::AudioChannel> Source;
    bool isTempPaused = false;
    bool isTempMuted = false;

    // Playing, paused or muted: a booked channel is never taken for a new clip.
    bool isBooked() const;
    void Play();
    void Pause();
    void Restart();
    void Stop();
    void MuteTemprorary();
    void UnmuteTemprorary();

protected:
    void OnDestroy() override;
};
