// The audio service over real channels (SDL's dummy driver): the two pools, booking,
// the mute switches persisting in the device store, and muted music holding its channel.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Engine.h"
#include "engine/ManualEngine.h"
#include "engine/audio/Synth.h"
#include "engine/audio/Wav.h"
#include "engine/sdl/audio/Mixer.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/GameSounds.h"
#include "modules/TempProfile.h"

namespace {

// Books channels on a real AudioSourcesManager whose engine moves only when stepped, using
// 30-second clips so that no channel falls free by itself during a test. Booked, playing and
// temporarily muted are separate states of a channel, and the tests check them against each other.
// Quit followed by Start replaces the service, which shows what was kept outside it. The last test
// leaves the channels aside and follows GameSounds from generated samples to files and back.
engine::AudioClipRef Long(const char* name) {
    engine::Note note;
    note.duration = 30;
    return std::make_shared<engine::AudioClip>(engine::Synth::Render(name, std::span(&note, 1), 30));
}

class AudioService : public TempProfile {
protected:
    engine::Engine engine{enginetest::ManualOptions()};
    // Owned by its host object in the engine. After Quit it dangles until Start sets it again, and
    // so do channels obtained earlier.
    AudioSourcesManager* audio = nullptr;
    engine::AudioClipRef song = Long("song");
    engine::AudioClipRef fx = Long("fx");

    void SetUp() override {
        TempProfile::SetUp();
        // Chosen before Start creates the service, so no sound device is needed.
        engine::sdl::Mixer::PreferDummyDriver(true);
        Start();
    }
    // A fresh service, as at the start of a run.
    void Start() {
        auto& host = engine.CreateObject("Audio");
        engine.DontDestroyOnLoad(host);
        audio = &AudioSourcesManager::Create(host, 2, 2);
        // A step of zero seconds lets the new object start without moving game time.
        engine.Step(0);
        ASSERT_EQ(AudioSourcesManager::Instance.Get(), audio);
        ASSERT_EQ(audio->SoundsSources.size(), 2u);
    }
    void Quit() {
        engine.Destroy(audio->Owner());
        engine.Step(0);
        Restart();
    }
};

TEST_F(AudioService, AFullPoolDropsTheClipAndAStoppedChannelIsFreeAgain) {
    EXPECT_FALSE(audio->IsSoundMuted()) << "never written reads false";
    EXPECT_FALSE(audio->IsMusicMuted());
    // A null clip is refused without booking: both channels are still there for the next two
    // calls.
    EXPECT_FALSE(audio->PlaySound(nullptr, 1));

    auto first = audio->PlaySound(fx, 1);
    auto second = audio->PlaySound(fx, 0.8f);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->Source->IsPlaying());
    EXPECT_FLOAT_EQ(second->Source->Volume(), 0.8f);
    EXPECT_FALSE(audio->PlaySound(fx, 1)) << "every sound channel is booked";

    // A pause keeps the channel booked; a stop frees it.
    first->Pause();
    EXPECT_TRUE(first->isBooked());
    EXPECT_FALSE(audio->PlaySound(fx, 1));
    first->Stop();
    // The stopped channel is the only free one, so the same one must come back.
    EXPECT_EQ(audio->PlaySound(fx, 1), first);

    // Music has its own pool.
    EXPECT_TRUE(audio->PlayMusic(song, 0.5f, true));
    EXPECT_TRUE(audio->PlayMusic(song, 0.5f, false));
    // Two tracks fill the music pool, and the third is refused.
    EXPECT_FALSE(audio->PlayMusic(song, 0.5f, true));
}

TEST_F(AudioService, SoundMuteSkipsNewSoundsAndPersists) {
    auto playing = audio->PlaySound(fx, 1);
    audio->SetSoundMute(true);
    EXPECT_TRUE(playing->Source->IsPlaying()) << "a sound already playing runs to its end";
    EXPECT_FALSE(audio->PlaySound(fx, 1));
    EXPECT_TRUE(audio->PlayMusic(song, 1, false)) << "the sound switch leaves music alone";

    Quit();
    Start();
    // The old service is gone, so the new one can know of the switch only from what was stored.
    EXPECT_TRUE(audio->IsSoundMuted());
    EXPECT_FALSE(audio->PlaySound(fx, 1));
    audio->SetSoundMute(false);
    EXPECT_TRUE(audio->PlaySound(fx, 1));
}

TEST_F(AudioService, MutedMusicHoldsItsChannelAndResumesOnUnmute) {
    // The last argument asks for looping, and that decides how the mute treats the two tracks.
    auto background = audio->PlayMusic(song, 0.5f, true);
    auto fanfare = audio->PlayMusic(fx, 1, false);
    audio->SetMusicMute(true);
    EXPECT_TRUE(background->isTempMuted);
    EXPECT_FALSE(background->Source->IsPlaying());
    EXPECT_TRUE(background->isBooked());
    EXPECT_FALSE(fanfare->isTempMuted) << "only looping tracks are held";
    EXPECT_TRUE(fanfare->Source->IsPlaying());

    // The switch survives a restart; a looping track started while muted takes its
    // channel silently, a one-off track is not played at all.
    Quit();
    Start();
    EXPECT_TRUE(audio->IsMusicMuted());
    // The refused one-off must not take a channel, as the two looping tracks below need both.
    EXPECT_FALSE(audio->PlayMusic(fx, 1, false));
    auto muted = audio->PlayMusic(song, 0.5f, true);
    ASSERT_TRUE(muted);
    EXPECT_TRUE(muted->isBooked());
    EXPECT_FALSE(muted->Source->IsPlaying());
    auto paused = audio->PlayMusic(song, 0.5f, true);
    ASSERT_TRUE(paused);
    // Held by the mute and also paused, so unmuting lifts only one of the two reasons for its
    // silence.
    paused->Pause();

    audio->SetMusicMute(false);
    EXPECT_FALSE(audio->IsMusicMuted());
    EXPECT_TRUE(muted->Source->IsPlaying());
    EXPECT_FALSE(muted->isTempMuted);
    EXPECT_FALSE(paused->Source->IsPlaying()) << "a paused channel waits for its own Play";
    EXPECT_TRUE(paused->isBooked());
    paused->Restart();
    EXPECT_TRUE(paused->Source->IsPlaying());
}

TEST_F(AudioService, TheGamesClipsAreGeneratedOnceAsWavFiles) {
    GameSounds::SetFolder(Dir() / "sounds");
    for (auto name : GameSounds::Names()) {
        auto clip = GameSounds::Get(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_GT(clip->Length(), 0.04) << name;
        EXPECT_TRUE(std::filesystem::exists(Dir() / "sounds" / (std::string(name) + ".wav"))) << name;
    }
    EXPECT_DOUBLE_EQ(GameSounds::Get(GameSounds::QuizMusic)->Length(), 4.0);
    EXPECT_FALSE(GameSounds::Get("no_such_sound"));

    // A damaged file is made again instead of leaving the game silent.
    GameSounds::Unload();
    { std::ofstream(Dir() / "sounds" / "tick.wav") << "junk"; }
    // Unload dropped the clips in memory, so this call meets the damaged file.
    auto tick = GameSounds::Get(GameSounds::Tick);
    ASSERT_TRUE(tick);
    EXPECT_EQ(tick->samples, GameSounds::Render(GameSounds::Tick)->samples);
    GameSounds::Unload();
    // Reads the file itself, which shows that the repaired clip was written back and not just kept
    // in memory.
    EXPECT_TRUE(engine::Wav::ReadFile(Dir() / "sounds" / "tick.wav"));
    // The folder setting is static and would otherwise keep pointing into this test's temporary
    // profile.
    GameSounds::SetFolder({});
}

}  // namespace
