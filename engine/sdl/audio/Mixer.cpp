/*
 * Opens one SDL_mixer output and shares it: Acquire returns the mixer still in use, or opens the
 * normal driver and falls back to the dummy one. Channels are numbered slots that are reused after
 * release, and each keeps the mixer alive through a shared pointer. Clips are converted to the
 * output's format on first use and kept until the mixer is destroyed. The destructor then closes
 * everything in the reverse order of opening.
 */
#include "engine/sdl/audio/Mixer.h"

#include <SDL.h>

#include <cstring>

#include "engine/sdl/SdlRuntime.h"
#include "engine/sdl/audio/MixerChannel.h"
#include "platform/Log.h"

namespace engine::sdl {
namespace {

// Weak, so it does not keep the output open by itself: when the last holder goes the device
// closes, and the next Acquire opens a new one.
std::weak_ptr<Mixer> g_open;
bool g_preferDummy = false;

// Opens SDL audio and the mixer on the driver named (empty: SDL's own choice).
platform::Expected<void> OpenOutput(const char* driver) {
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return platform::Error{std::string("no audio driver: ") + SDL_GetError()};
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        platform::Error error{std::string("audio output could not open: ") + Mix_GetError()};
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return error;
    }
    return {};
}

}  // namespace

// Has no effect on a mixer that is already open, since Acquire returns that one before it looks at
// the flag.
void Mixer::PreferDummyDriver(bool on) { g_preferDummy = on; }

platform::Expected<std::shared_ptr<Mixer>> Mixer::Acquire() {
    if (auto open = g_open.lock()) return open;
    if (auto runtime = SdlRuntime::Acquire(false); !runtime) return runtime.error();
    // Starting from an error lets a requested dummy driver and a failed normal one take the same
    // fallback below.
    platform::Expected<void> opened = platform::Error{"the dummy driver was asked for"};
    if (!g_preferDummy) {
        opened = OpenOutput(nullptr);
        if (!opened) platform::Log::Warning("Audio: {}; playing into the dummy driver", opened.error().message);
    }
    if (!opened) opened = OpenOutput("dummy");
    if (!opened) {
        SdlRuntime::Release(false);
        return opened.error();
    }
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    // The device may run at another rate or channel count than was asked for, so the real values
    // are read back. Two channels of 16 bits make 2 * 2 = 4 bytes per frame.
    Mix_QuerySpec(&frequency, &format, &channels);
    const int bytesPerFrame = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    const char* driver = SDL_GetCurrentAudioDriver();
    auto mixer = std::make_shared<Mixer>(Key{}, driver ? driver : "", frequency, channels, format, bytesPerFrame);
    g_open = mixer;
    platform::Log::Info("Audio: {} driver, {} Hz", mixer->Driver(), frequency);
    return mixer;
}

Mixer::Mixer(Key, std::string driver, int frequency, int channels, Uint16 format, int bytesPerFrame)
    : driver_(std::move(driver)),
      frequency_(frequency),
      outputChannels_(channels),
      outputFormat_(format),
      bytesPerFrame_(bytesPerFrame) {
    // SDL_mixer opens with channels of its own; dropping them makes its count agree with
    // allocated_, which starts at 0.
    Mix_AllocateChannels(0);
}

Mixer::~Mixer() {
    Mix_HaltChannel(-1);
    // Channels are halted first because they may be reading these buffers. Freeing a chunk made by
    // Mix_QuickLoad_RAW leaves its samples alone; they go with the map entries.
    for (auto& [key, entry] : chunks_) Mix_FreeChunk(entry.chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SdlRuntime::Release(false);
}

std::unique_ptr<AudioChannel> Mixer::CreateChannel() {
    int index;
    // A released index is used again before the channel count grows, so the count stays at the
    // highest number in use at once.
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
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
    // SDL converts the samples to the output's rate, channels and format once; the mixer
    // then plays that buffer as it is.
    LoadedClip loaded{clip, {}, nullptr};
    SDL_AudioCVT cvt;
    const std::size_t bytes = clip->samples.size() * sizeof(std::int16_t);
    bool converted = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->sampleRate,
                                       outputFormat_, static_cast<Uint8>(outputChannels_), frequency_) >= 0;
    if (converted) {
        cvt.len = static_cast<int>(bytes);
        // SDL converts in place, so the buffer must hold the largest intermediate size, len *
        // len_mult. It is then cut to the real result: 1000 mono samples at 22050 Hz are 2000
        // bytes and become about 8000 as 16-bit stereo at 44100 Hz.
        loaded.pcm.resize(bytes * static_cast<std::size_t>(cvt.len_mult));
        if (bytes > 0) std::memcpy(loaded.pcm.data(), clip->samples.data(), bytes);
        cvt.buf = loaded.pcm.data();
        converted = cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0;
        loaded.pcm.resize(cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : bytes);
    }
    if (converted && !loaded.pcm.empty())
        loaded.chunk = Mix_QuickLoad_RAW(loaded.pcm.data(), static_cast<Uint32>(loaded.pcm.size()));
    if (!loaded.chunk) {
        const char* why = converted ? (loaded.pcm.empty() ? "no samples" : Mix_GetError()) : SDL_GetError();
        platform::Log::Warning("Audio: clip {} refused: {}", clip->name, why);
        return nullptr;
    }
    // The chunk points into the buffer, which moves into the map with it; a vector's
    // storage stays where it is when the vector moves.
    Mix_Chunk* chunk = loaded.chunk;
    chunks_.emplace(clip.get(), std::move(loaded));
    return chunk;
}

}  // namespace engine::sdl
