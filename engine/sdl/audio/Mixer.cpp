#include "engine/sdl/audio/Mixer.h"

#include <SDL.h>

#include "engine/audio/Wav.h"
#include "engine/sdl/SdlRuntime.h"
#include "engine/sdl/audio/MixerChannel.h"
#include "platform/Log.h"

namespace engine::sdl {
namespace {

std::weak_ptr<Mixer> g_open;
bool g_preferDummy = false;

// Opens SDL audio and the mixer on the driver named (empty: SDL's own choice).
bool OpenOutput(const char* driver, std::string* error) {
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = std::string("no audio driver: ") + SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        *error = std::string("audio output could not open: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

void Mixer::PreferDummyDriver(bool on) { g_preferDummy = on; }

MixerOpen Mixer::Acquire() {
    if (auto open = g_open.lock()) return {open, {}};
    std::string error;
    if (!SdlRuntime::Acquire(false, &error)) return {nullptr, error};
    bool opened = !g_preferDummy && OpenOutput(nullptr, &error);
    if (!opened) {
        if (!g_preferDummy) platform::Log::Warning("Audio: " + error + "; playing into the dummy driver");
        opened = OpenOutput("dummy", &error);
    }
    if (!opened) {
        SdlRuntime::Release(false);
        return {nullptr, error};
    }
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    const int bytesPerFrame = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    const char* driver = SDL_GetCurrentAudioDriver();
    auto mixer = std::make_shared<Mixer>(Key{}, driver ? driver : "", frequency, channels, bytesPerFrame);
    g_open = mixer;
    platform::Log::Info("Audio: " + mixer->Driver() + " driver, " + std::to_string(frequency) + " Hz");
    return {mixer, {}};
}

Mixer::Mixer(Key, std::string driver, int frequency, int channels, int bytesPerFrame)
    : driver_(std::move(driver)), frequency_(frequency), outputChannels_(channels), bytesPerFrame_(bytesPerFrame) {
    Mix_AllocateChannels(0);
}

Mixer::~Mixer() {
    Mix_HaltChannel(-1);
    for (auto& [key, entry] : chunks_) Mix_FreeChunk(entry.second);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SdlRuntime::Release(false);
}

std::unique_ptr<AudioChannel> Mixer::CreateChannel() {
    int index;
    if (!freeChannels_.empty()) {
        index = freeChannels_.back();
        freeChannels_.pop_back();
    } else {
        index = allocated_++;
        Mix_AllocateChannels(allocated_);
    }
    return std::make_unique<MixerChannel>(shared_from_this(), index);
}

void Mixer::ReleaseChannel(int index) {
    Mix_HaltChannel(index);
    freeChannels_.push_back(index);
}

Mix_Chunk* Mixer::Chunk(const AudioClipRef& clip) {
    if (!clip) return nullptr;
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.second;
    // Through WAV bytes so SDL_mixer converts rate and channel count to the output's.
    const auto bytes = Wav::Encode(*clip);
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!chunk) {
        platform::Log::Warning("Audio: clip " + clip->name + " refused: " + Mix_GetError());
        return nullptr;
    }
    chunks_.emplace(clip.get(), std::make_pair(clip, chunk));
    return chunk;
}

}  // namespace engine::sdl
