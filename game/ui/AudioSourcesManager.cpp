/*
 * Plays clips on two fixed pools of channels, one for music and one for sounds. A play call takes
 * the first channel that is not booked, loads the clip and returns its handle, or an empty handle
 * when nothing was started. The mute settings live in storage: sounds check theirs when they
 * start, while changing the music mute also acts on loops already playing.
 */
#include "game/ui/AudioSourcesManager.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/audio/AudioOutput.h"
#include "platform/Log.h"

AudioSourcesManager& AudioSourcesManager::Create(engine::GameObject& host, int musicChannels, int soundChannels) {
    auto& manager = host.AddComponent<AudioSourcesManager>();
    auto output = engine::OpenAudioOutput();
    if (!output) {
        platform::Log::Warning("Audio: no output, the game stays silent: {}", output.error().message);
        // The manager is returned with empty pools, so play calls find no channel and return empty
        // handles.
        return manager;
    }
    auto addPool = [&](const char* prefix, int count, std::vector<engine::Handle<AudioSourceItem>>& pool) {
        for (int i = 0; i < count; ++i) {
            auto& object = host.CreateChild(std::string(prefix) + " " + std::to_string(i));
            pool.emplace_back(&object.AddComponent<AudioSourceItem>((*output)->CreateChannel()));
        }
    };
    addPool("Music", musicChannels, manager.MusicSources);
    addPool("Sound", soundChannels, manager.SoundsSources);
    return manager;
}

void AudioSourcesManager::Awake() { Instance.Set(*this); }

void AudioSourcesManager::OnDestroy() {
    Instance.Clear(*this);
}

bool AudioSourcesManager::IsSoundMuted() const { return Tovaro::Storage::BoolStorageItem::Get(SoundMuteStorage.Name); }

bool AudioSourcesManager::IsMusicMuted() const { return Tovaro::Storage::BoolStorageItem::Get(MusicMuteStorage.Name); }

// A paused or muted channel still counts as booked, so its holder can resume it without finding
// another clip there.
engine::Handle<AudioSourceItem> AudioSourcesManager::FirstFree(
    const std::vector<engine::Handle<AudioSourceItem>>& pool) {
    for (const auto& item : pool)
        if (item && !item->isBooked()) return item;
    return {};
}

engine::Handle<AudioSourceItem> AudioSourcesManager::PlaySound(const engine::AudioClipRef& clip, float volume) {
    if (!clip || IsSoundMuted()) return {};
    auto item = FirstFree(SoundsSources);
    if (!item || !item->Source) return {};
    item->Source->SetClip(clip);
    item->Source->SetVolume(volume);
    item->Source->SetLoop(false);
    item->Play();
    return item;
}

engine::Handle<AudioSourceItem> AudioSourcesManager::PlayMusic(const engine::AudioClipRef& clip, float volume,
                                                               bool loop) {
    if (!clip) return {};
    const bool muted = IsMusicMuted();
    // A single track is dropped while muted, but a loop goes on to take a channel and wait
    // silently, ready to be heard when the mute ends.
    if (muted && !loop) return {};
    auto item = FirstFree(MusicSources);
    if (!item || !item->Source) return {};
    item->Source->SetClip(clip);
    item->Source->SetVolume(volume);
    item->Source->SetLoop(loop);
    item->Play();
    if (muted) item->MuteTemprorary();
    return item;
}

void AudioSourcesManager::MuteTemproraryPlayingMusics() {
    // Only loops are held; a track that plays once runs on to its end.
    for (auto& item : MusicSources)
        if (item && item->isBooked() && item->Source && item->Source->Loop()) item->MuteTemprorary();
}

void AudioSourcesManager::UnmuteTemproraryPlayingMusics() {
    // Can be called on the whole pool, since channels that are not muted are left as they are.
    for (auto& item : MusicSources)
        if (item) item->UnmuteTemprorary();
}

void AudioSourcesManager::SetMusicMute(bool muted) {
    MusicMuteStorage.Set(muted).Save();
    if (muted) MuteTemproraryPlayingMusics();
    else UnmuteTemproraryPlayingMusics();
}

// Affects later sounds only; those already playing finish.
void AudioSourcesManager::SetSoundMute(bool muted) { SoundMuteStorage.Set(muted).Save(); }
