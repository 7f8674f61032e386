// The platform audio channels over SDL_mixer on the dummy driver, which plays in real
// time into nothing, and the WAV files and synthesiser behind the game's own clips.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "engine/audio/Synth.h"
#include "engine/audio/Wav.h"
#include "engine/sdl/audio/Mixer.h"

namespace {

// Renders one 880 Hz note that lasts exactly as long as the clip, so no silent tail follows it.
// The span only borrows the local note for the call to Render; the shared clip is built from the
// result.
engine::AudioClipRef Beep(double seconds, const char* name = "beep") {
    engine::Note note;
    note.duration = seconds;
    note.frequency = 880;
    return std::make_shared<engine::AudioClip>(engine::Synth::Render(name, std::span(&note, 1), seconds));
}

class MixerTest : public ::testing::Test {
protected:
    // Each test acquires the mixer afresh. The dummy driver is asked for before Acquire, so that
    // the choice is in place when the device opens.
    void SetUp() override {
        engine::sdl::Mixer::PreferDummyDriver(true);
        auto open = engine::sdl::Mixer::Acquire();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an
        // empty mixer.
        ASSERT_TRUE(open) << open.error().message;
        mixer = *open;
    }
    std::shared_ptr<engine::sdl::Mixer> mixer;
};

TEST_F(MixerTest, PlayPauseResumeStopAndTheClipsOwnEnd) {
    auto channel = mixer->CreateChannel();
    EXPECT_FALSE(channel->IsPlaying());
    channel->Play();  // nothing to play yet
    EXPECT_FALSE(channel->IsPlaying());

    // Five seconds is far longer than the calls below take, so the clip cannot run out between
    // them and be mistaken for a pause or a stop.
    channel->SetClip(Beep(5));
    channel->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(channel->Volume(), 0.5f);
    channel->Play();
    EXPECT_TRUE(channel->IsPlaying());
    channel->Pause();
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_TRUE(channel->IsPaused());
    channel->Play();
    EXPECT_TRUE(channel->IsPlaying()) << "Play after Pause goes on";
    channel->Rewind();
    EXPECT_TRUE(channel->IsPlaying());
    channel->Stop();
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_FALSE(channel->IsPaused());
    EXPECT_EQ(channel->Position(), 0);

    // A short clip runs out by itself on the audio thread; a looping one does not.
    auto shortOne = mixer->CreateChannel();
    shortOne->SetClip(Beep(0.05, "short"));
    shortOne->Play();
    auto looping = mixer->CreateChannel();
    looping->SetClip(Beep(0.05, "loop"));
    looping->SetLoop(true);
    looping->Play();
    // Polls for at most 200 x 10 ms = 2 s and leaves as soon as the clip has ended, since the
    // dummy driver needs real time to play it.
    for (int i = 0; i < 200 && shortOne->IsPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(shortOne->IsPlaying()) << "a 50 ms clip should have ended within two seconds";
    EXPECT_TRUE(looping->IsPlaying());
    EXPECT_GT(looping->Position(), 0);
    EXPECT_LT(looping->Position(), 0.05 + 1e-9) << "a loop's position stays within one pass";
}

TEST_F(MixerTest, AClipOfAnotherRateAndChannelCountKeepsItsLengthInTheOutputsFormat) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "half-second stereo at 22050 Hz";
    clip->sampleRate = 22050;
    clip->channels = 2;
    clip->samples.assign(22050, 1000);  // 11025 frames: half a second
    Mix_Chunk* chunk = mixer->Chunk(clip);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(mixer->Chunk(clip), chunk) << "made once per clip";
    // alen counts bytes, so dividing by the bytes per frame gives frames, and by the rate gives
    // seconds. At 44100 Hz with 4 bytes a frame, 88200 bytes are 22050 frames, or 0.5 s. The cast
    // comes first to keep integer division from dropping the fraction.
    const double seconds = static_cast<double>(chunk->alen) / mixer->BytesPerFrame() / mixer->Frequency();
    EXPECT_NEAR(seconds, 0.5, 0.01);

    EXPECT_EQ(mixer->Chunk(std::make_shared<engine::AudioClip>()), nullptr) << "a clip without samples";
}

TEST_F(MixerTest, ChannelsAreIndependentAndReusedWhenReleased) {
    auto a = mixer->CreateChannel();
    auto b = mixer->CreateChannel();
    a->SetClip(Beep(5));
    b->SetClip(Beep(5));
    a->Play();
    b->Play();
    a->Pause();
    EXPECT_TRUE(a->IsPaused());
    EXPECT_TRUE(b->IsPlaying());
    a.reset();  // released while paused: halted, its number free again
    // The new channel may be given the number just released, so a pause left over from the old
    // owner would show in the checks below.
    auto c = mixer->CreateChannel();
    EXPECT_FALSE(c->IsPlaying());
    EXPECT_FALSE(c->IsPaused());
}

TEST(WavTest, RoundTripAndRefusals) {
    auto clip = Beep(0.1);
    auto bytes = engine::Wav::Encode(*clip);
    auto back = engine::Wav::Decode(bytes, "beep");
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ((*back)->samples, clip->samples);
    EXPECT_EQ((*back)->sampleRate, 44100);
    EXPECT_NEAR((*back)->Length(), 0.1, 1e-4);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    auto truncated = bytes;
    // With the usual 44-byte header this leaves the header whole and 16 bytes of samples, fewer
    // than the header announces.
    truncated.resize(60);
    auto eightBit = bytes;
    eightBit[34] = 8;  // bits per sample
    const Case cases[] = {{"empty", {}}, {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
                          {"truncated data", truncated}, {"8-bit", eightBit}};
    for (const auto& c : cases) {
        auto r = engine::Wav::Decode(c.bytes, "bad");
        ASSERT_FALSE(r) << c.what;
        EXPECT_FALSE(r.error().message.empty()) << c.what;
    }

    // The process id keeps parallel runs apart. Nothing here creates the folder, so WriteFile has
    // to do it.
    auto dir = std::filesystem::temp_directory_path() / ("qilaa-wav-" + std::to_string(::getpid()));
    const auto written = engine::Wav::WriteFile(dir / "beep.wav", *clip);
    ASSERT_TRUE(written) << written.error().message;
    auto file = engine::Wav::ReadFile(dir / "beep.wav");
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_EQ((*file)->samples, clip->samples);
    // A folder in the way of the file: the write fails and says where.
    const auto blocked = engine::Wav::WriteFile(dir / "beep.wav" / "inside.wav", *clip);
    // beep.wav is a regular file by now, so it cannot serve as the folder of inside.wav.
    ASSERT_FALSE(blocked);
    EXPECT_NE(blocked.error().message.find("inside.wav"), std::string::npos) << blocked.error().message;
    EXPECT_FALSE(std::filesystem::exists(dir / "beep.wav.part"));
    std::filesystem::remove_all(dir);
}

TEST(SynthTest, RendersTheSameClipEveryTimeWithinRange) {
    engine::Note notes[2];
    notes[0].wave = engine::Wave::Noise;
    notes[0].gain = 3;  // far too loud: the limiter keeps it in range
    notes[1].start = 0.05;
    notes[1].wave = engine::Wave::Square;
    auto a = engine::Synth::Render("n", notes, 0.2);
    auto b = engine::Synth::Render("n", notes, 0.2);
    // The first note is noise, so equal samples show that the noise repeats from one call to the
    // next.
    EXPECT_EQ(a.samples, b.samples);
    // 0.2 s at 44100 samples a second is 8820 samples.
    EXPECT_EQ(a.samples.size(), 8820u);
    // Two silent clips would also be equal, so at least one sample must differ from zero.
    bool sound = false;
    for (auto s : a.samples) sound |= s != 0;
    EXPECT_TRUE(sound);
    // Pitch takes MIDI note numbers: 69 is the A at 440 Hz, and 81 lies twelve semitones higher,
    // which doubles the frequency.
    EXPECT_NEAR(engine::Synth::Pitch(69), 440, 1e-9);
    EXPECT_NEAR(engine::Synth::Pitch(81), 880, 1e-9);
}

}  // namespace
