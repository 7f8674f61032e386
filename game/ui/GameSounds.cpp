/*
 * Builds each sound from a list of notes and caches it twice: as a WAV file in a folder and, for
 * the run, in a map of loaded clips. Get looks in the map, then in the folder, and falls back to
 * the freshly rendered recipe when the file cannot be read. Recipe is the one place where a name
 * turns into notes; Generate uses it to fill a folder in advance, Render to make a clip with no
 * file at all. Changing the folder empties the map.
 */
#include "game/ui/GameSounds.h"

#include <array>
#include <map>
#include <optional>
#include <vector>

#include "engine/audio/Synth.h"
#include "engine/audio/Wav.h"
#include "platform/Log.h"
#include "platform/Profile.h"

namespace {

using engine::Note;
using engine::Synth;
using engine::Wave;

// Generate uses Recipe's result for each of these names directly, so a name added here needs its
// branch in Recipe too.
constexpr std::array<std::string_view, 13> kNames = {
    GameSounds::Tick,        GameSounds::Right,         GameSounds::Wrong, GameSounds::Click,
    GameSounds::Gold,        GameSounds::DialogPop,     GameSounds::OptionSlide,
    GameSounds::HelpActivated, GameSounds::Win,         GameSounds::QuizMusic,
    GameSounds::BackgroundMusic,
    GameSounds::CoinRemove,  GameSounds::CloudPop,
};

std::optional<std::filesystem::path> g_folder;
// The transparent std::less<> lets find take a string_view without building a string.
std::map<std::string, engine::AudioClipRef, std::less<>> g_loaded;

// A note of steady pitch, given as a MIDI number: 12 more is an octave higher.
Note Tone(double start, double duration, int midi, Wave wave, float gain, double release = 0.05) {
    Note n;
    n.start = start;
    n.duration = duration;
    n.frequency = Synth::Pitch(midi);
    n.wave = wave;
    n.gain = gain;
    n.release = release;
    return n;
}

// A note sliding between two frequencies; equal ends hold it steady. The release grows with the
// length: 0.05 s gives 0.03 s.
Note Glide(double start, double duration, double from, double to, Wave wave, float gain) {
    Note n;
    n.start = start;
    n.duration = duration;
    n.frequency = from;
    n.endFrequency = to;
    n.wave = wave;
    n.gain = gain;
    n.release = duration * 0.6;
    return n;
}

// Two ticks a second; the countdown plays it again whenever it ends.
engine::AudioClip TickClip() {
    std::vector<Note> notes;
    // Starting at 0 and 0.5 in a one-second clip keeps the half-second spacing across a replay.
    for (double at : {0.0, 0.5}) {
        notes.push_back(Glide(at, 0.025, 2400, 1800, Wave::Square, 0.35f));
        notes.push_back(Glide(at, 0.015, 4000, 4000, Wave::Noise, 0.2f));
    }
    return Synth::Render("tick", notes, 1.0);
}

engine::AudioClip RightClip() {
    std::vector<Note> notes;
    const int up[] = {72, 76, 79, 84};  // C major arpeggio
    // Starts are 0.08 s apart but notes last 0.12 s, so they overlap; the last runs from 0.24 to
    // 0.59, inside the 0.65 s clip.
    for (int i = 0; i < 4; ++i) notes.push_back(Tone(i * 0.08, i == 3 ? 0.35 : 0.12, up[i], Wave::Triangle, 0.5f));
    notes.push_back(Tone(0.24, 0.35, 88, Wave::Sine, 0.2f, 0.25));
    return Synth::Render("right", notes, 0.65);
}

engine::AudioClip WrongClip() {
    // The second saw tone starts at 0.22, where the first ends; the square bass falls beneath both
    // for the whole 0.62 s.
    std::vector<Note> notes = {Glide(0.0, 0.22, 233, 220, Wave::Saw, 0.45f), Glide(0.22, 0.4, 196, 140, Wave::Saw, 0.45f),
                               Glide(0.0, 0.62, 116, 70, Wave::Square, 0.2f)};
    return Synth::Render("wrong", notes, 0.65);
}

engine::AudioClip ClickClip() {
    std::vector<Note> notes = {Glide(0.0, 0.05, 1300, 700, Wave::Sine, 0.6f), Glide(0.0, 0.012, 5000, 5000, Wave::Noise, 0.15f)};
    return Synth::Render("click", notes, 0.07);
}

engine::AudioClip GoldClip() {
    // The second note enters 0.05 s before the first ends; 103, a fifth above it, sounds along
    // faintly.
    std::vector<Note> notes = {Tone(0.0, 0.12, 91, Wave::Sine, 0.45f, 0.08), Tone(0.07, 0.3, 96, Wave::Sine, 0.45f, 0.25),
                               Tone(0.07, 0.3, 103, Wave::Sine, 0.12f, 0.25)};
    return Synth::Render("gold", notes, 0.4);
}

// A coin leaving: the gold chime falling, dull at its end.
engine::AudioClip CoinRemoveClip() {
    // The gold chime's order reversed: 96 comes first, then a fall from 1568 Hz, the pitch of note
    // 91.
    std::vector<Note> notes = {Tone(0.0, 0.1, 96, Wave::Sine, 0.4f, 0.06), Glide(0.06, 0.22, 1568, 880, Wave::Triangle, 0.3f),
                               Glide(0.0, 0.02, 5000, 5000, Wave::Noise, 0.1f)};
    return Synth::Render("coin_remove", notes, 0.32);
}

// A speech cloud puffing up: a short rising bubble.
engine::AudioClip CloudPopClip() {
    std::vector<Note> notes = {Glide(0.0, 0.09, 520, 1250, Wave::Sine, 0.5f), Glide(0.05, 0.08, 900, 1700, Wave::Sine, 0.2f)};
    return Synth::Render("cloud_pop", notes, 0.16);
}

engine::AudioClip DialogPopClip() {
    // The quiet second voice runs an octave above the first (760 is twice 380, 1840 twice 920),
    // and both end at 0.13 s.
    std::vector<Note> notes = {Glide(0.0, 0.13, 380, 920, Wave::Sine, 0.55f), Glide(0.02, 0.11, 760, 1840, Wave::Sine, 0.12f)};
    return Synth::Render("dialog_pop", notes, 0.15);
}

engine::AudioClip OptionSlideClip() {
    std::vector<Note> notes = {Glide(0.0, 0.14, 3000, 3000, Wave::Noise, 0.12f), Glide(0.0, 0.12, 700, 420, Wave::Sine, 0.3f)};
    // Index 0 is the noise, so the order of the list matters; the longer attack lets it swell in.
    notes[0].attack = 0.04;
    return Synth::Render("option_slide", notes, 0.16);
}

engine::AudioClip HelpClip() {
    std::vector<Note> notes;
    const int up[] = {79, 83, 86, 91, 95};
    for (int i = 0; i < 5; ++i) notes.push_back(Tone(i * 0.045, 0.2, up[i], Wave::Triangle, 0.35f, 0.15));
    return Synth::Render("help_activated", notes, 0.45);
}

engine::AudioClip WinClip() {
    std::vector<Note> notes;
    const int line[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i) notes.push_back(Tone(i * 0.14, 0.16, line[i], Wave::Square, 0.25f));
    // The closing chord enters at 0.56, the slot after four steps of 0.14 s, and ends at 1.56,
    // just inside the clip.
    for (int midi : {72, 76, 79, 84}) notes.push_back(Tone(0.56, 1.0, midi, Wave::Triangle, 0.28f, 0.6));
    notes.push_back(Tone(0.56, 1.0, 48, Wave::Sine, 0.35f, 0.6));
    return Synth::Render("win", notes, 1.6);
}

// A driving four-second loop in A minor at 120 beats a minute: bass on every beat, a
// light arpeggio on the off-beats. Every note ends inside the loop, so it repeats cleanly.
engine::AudioClip QuizMusicClip() {
    std::vector<Note> notes;
    const double beat = 0.5;
    const int bass[] = {45, 45, 41, 41, 43, 43, 40, 40};   // A A F F G G E E
    const int arp[][3] = {{69, 72, 76}, {65, 69, 72}, {67, 71, 74}, {64, 68, 71}};
    for (int b = 0; b < 8; ++b) {
        notes.push_back(Tone(b * beat, beat * 0.8, bass[b], Wave::Triangle, 0.45f, 0.1));
        // Each chord serves two beats, as the bass notes come in pairs: beats 0 and 1 take arp[0],
        // beats 6 and 7 take arp[3].
        const auto& chord = arp[b / 2];
        // In the last beat these start at 3.75, 3.81 and 3.87; the final one ends at 3.97, before
        // the loop's end at 4. Longer notes or wider spacing would run past it.
        for (int k = 0; k < 3; ++k)
            notes.push_back(Tone(b * beat + beat / 2 + k * 0.06, 0.1, chord[k], Wave::Square, 0.08f, 0.05));
        notes.push_back(Glide(b * beat, 0.03, 6000, 6000, Wave::Noise, 0.05f));
    }
    return Synth::Render("quiz_music", notes, 8 * beat);
}

// The menus' calm eight-second loop: a slow melody on the hijaz scale over a drone on D.
engine::AudioClip BackgroundMusicClip() {
    std::vector<Note> notes;
    const int melody[] = {62, 63, 66, 67, 69, 67, 66, 63, 62, 66, 69, 70, 69, 66, 63, 62};  // D Eb F# G A Bb
    const double step = 0.5;
    // Adding 12 lifts the melody an octave, so 62 sounds as 74. The last note starts at 7.5 and
    // ends at 7.95, within the eight seconds.
    for (int i = 0; i < 16; ++i) notes.push_back(Tone(i * step, step * 0.9, melody[i] + 12, Wave::Triangle, 0.22f, 0.2));
    for (int half = 0; half < 2; ++half) {
        // The drone is struck anew at 0 and 4 and lasts 3.9 s each time, so it too ends before the
        // loop does; 45 adds the fifth above 38.
        notes.push_back(Tone(half * 4.0, 3.9, 38, Wave::Sine, 0.3f, 0.6));
        notes.push_back(Tone(half * 4.0, 3.9, 45, Wave::Sine, 0.12f, 0.6));
    }
    for (int b = 0; b < 8; ++b) notes.push_back(Tone(b * 1.0, 0.08, 50, Wave::Sine, 0.3f, 0.06));  // soft drum
    return Synth::Render("background_music", notes, 8.0);
}

// Renders anew on each call and keeps nothing; an unknown name gives no value.
std::optional<engine::AudioClip> Recipe(std::string_view name) {
    if (name == GameSounds::Tick) return TickClip();
    if (name == GameSounds::Right) return RightClip();
    if (name == GameSounds::Wrong) return WrongClip();
    if (name == GameSounds::Click) return ClickClip();
    if (name == GameSounds::Gold) return GoldClip();
    if (name == GameSounds::DialogPop) return DialogPopClip();
    if (name == GameSounds::OptionSlide) return OptionSlideClip();
    if (name == GameSounds::HelpActivated) return HelpClip();
    if (name == GameSounds::Win) return WinClip();
    if (name == GameSounds::QuizMusic) return QuizMusicClip();
    if (name == GameSounds::BackgroundMusic) return BackgroundMusicClip();
    if (name == GameSounds::CoinRemove) return CoinRemoveClip();
    if (name == GameSounds::CloudPop) return CloudPopClip();
    return std::nullopt;
}

std::filesystem::path FileOf(const std::filesystem::path& folder, std::string_view name) {
    return folder / (std::string(name) + ".wav");
}

}  // namespace

std::span<const std::string_view> GameSounds::Names() { return kNames; }

std::filesystem::path GameSounds::Folder() {
    return g_folder && !g_folder->empty() ? *g_folder : platform::Profile::Dir() / "sounds";
}

void GameSounds::SetFolder(std::filesystem::path folder) {
    g_folder = std::move(folder);
    // Without this, Get would go on returning clips loaded under the old folder.
    Unload();
}

void GameSounds::Unload() { g_loaded.clear(); }

engine::AudioClipRef GameSounds::Render(std::string_view name) {
    auto clip = Recipe(name);
    if (!clip) return nullptr;
    return std::make_shared<engine::AudioClip>(std::move(*clip));
}

platform::Expected<void> GameSounds::Generate(const std::filesystem::path& folder) {
    platform::Expected<void> result;
    for (auto name : kNames) {
        const auto file = FileOf(folder, name);
        std::error_code ec;
        // An existing file is kept whatever it holds. With the error_code overload, a failed check
        // counts as missing instead of throwing.
        if (std::filesystem::exists(file, ec)) continue;
        auto clip = Recipe(name);
        // A failed write does not end the loop, so the remaining clips are still tried.
        if (auto written = engine::Wav::WriteFile(file, *clip); !written) result = written;
    }
    return result;
}

engine::AudioClipRef GameSounds::Get(std::string_view name) {
    if (auto it = g_loaded.find(name); it != g_loaded.end()) return it->second;
    // Rendered even when the file exists: it rejects unknown names before any file is touched and
    // is the spare for a file that cannot be read.
    auto recipe = Recipe(name);
    if (!recipe) {
        platform::Log::Warning("GameSounds: no sound named {}", name);
        return nullptr;
    }
    const auto file = FileOf(Folder(), name);
    std::error_code ec;
    // A failed write is only logged, because the fallback below can still supply the clip.
    if (!std::filesystem::exists(file, ec))
        if (auto written = engine::Wav::WriteFile(file, *recipe); !written)
            platform::Log::Warning("GameSounds: {}; using the sound from memory", written.error().message);
    engine::AudioClipRef clip;
    if (auto load = engine::Wav::ReadFile(file)) {
        clip = *load;
    } else {
        // A damaged or foreign file: make it again rather than play nothing.
        if (std::filesystem::exists(file, ec))
            platform::Log::Warning("GameSounds: {}; rewriting it", load.error().message);
        // Written before the recipe is moved into the clip below; if writing fails, the clip is
        // still returned from memory.
        if (auto written = engine::Wav::WriteFile(file, *recipe); !written)
            platform::Log::Warning("GameSounds: {}", written.error().message);
        clip = std::make_shared<engine::AudioClip>(std::move(*recipe));
    }
    // The key is an owned string, as the view passed in may not outlive the call.
    g_loaded.emplace(std::string(name), clip);
    return clip;
}
