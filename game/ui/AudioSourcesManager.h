#pragma once
// The audio service: two fixed pools of channels, music and sounds, that every sound
// effect and music track of the game is played on, and the player's two mute switches,
// which persist across runs. Looping music keeps its channel while muted so it can go
// on when music is unmuted.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/SceneInstance.h"
#include "engine/audio/AudioClip.h"
#include "game/ui/AudioSourceItem.h"
#include "modules/storage/BoolStorageItem.h"

namespace engine {
class GameObject;
}

class AudioSourcesManager : public engine::Component {
public:
    static constexpr int DefaultMusicChannels = 3;
    static constexpr int DefaultSoundChannels = 8;

    static constexpr engine::SceneInstance<AudioSourcesManager> Instance{};

    // Puts the service on host with its channels as child objects ("Music 0", ...,
    // "Sound 0", ...), opening the platform's audio. Without any audio output the pools
    // stay empty and nothing is ever played.
    static AudioSourcesManager& Create(engine::GameObject& host, int musicChannels = DefaultMusicChannels,
                                       int soundChannels = DefaultSoundChannels);

    std::vector<engine::Handle<AudioSourceItem>> MusicSources;
    std::vector<engine::Handle<AudioSourceItem>> SoundsSources;
    Tovaro::Storage::BoolStorageItem SoundMuteStorage{"mute_sound"};
    Tovaro::Storage::BoolStorageItem MusicMuteStorage{"mute_music"};

    // Empty when the clip is missing, sound is muted, or every sound channel is booked.
    engine::Handle<AudioSourceItem> PlaySound(const engine::AudioClipRef& clip, float volume);
    // Empty when the clip is missing, music is muted and the track does not loop, or
    // every music channel is booked. A looping track played while music is muted holds
    // its channel silently until music is unmuted.
    engine::Handle<AudioSourceItem> PlayMusic(const engine::AudioClipRef& clip, float volume, bool loop);
    void MuteTemproraryPlayingMusics();
    void UnmuteTemproraryPlayingMusics();

    // The settings scene's switches: store the flag, then (for music) silence or resume
    // the looping tracks. Sounds already playing run to their end.
    void SetMusicMute(bool muted);
    void SetSoundMute(bool muted);
    // The stored switches; a key never written reads false.
    bool IsSoundMuted() const;
    bool IsMusicMuted() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static engine::Handle<AudioSourceItem> FirstFree(const std::vector<engine::Handle<AudioSourceItem>>& pool);
};
