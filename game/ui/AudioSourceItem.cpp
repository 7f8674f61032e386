/*
 * Runs one audio channel under two separate holds, pause and mute, so that lifting one does not
 * undo the other.
 */
#include "game/ui/AudioSourceItem.h"

bool AudioSourceItem::isBooked() const { return (Source && Source->IsPlaying()) || isTempPaused || isTempMuted; }

void AudioSourceItem::Play() {
    isTempPaused = false;
    // While muted, only the pause is lifted; UnmuteTemprorary starts the channel later.
    if (Source && !isTempMuted) Source->Play();
}

void AudioSourceItem::Pause() {
    if (Source) Source->Pause();
    isTempPaused = true;
}

void AudioSourceItem::Restart() {
    if (!Source) return;
    Source->Rewind();
    Play();
}

void AudioSourceItem::Stop() {
    isTempPaused = false;
    isTempMuted = false;
    if (Source) Source->Stop();
}

void AudioSourceItem::MuteTemprorary() {
    isTempMuted = true;
    if (Source) Source->Pause();
}

void AudioSourceItem::UnmuteTemprorary() {
    // Tested before the flag is cleared, so a channel that was not muted is not started.
    if (isTempMuted && !isTempPaused && Source) Source->Play();
    isTempMuted = false;
}

void AudioSourceItem::OnDestroy() {
    if (Source) Source->Stop();
}
