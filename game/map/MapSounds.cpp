/*
 * Builds the background sounds of the map's landscapes from synthesised notes. ForLandscape turns
 * a landscape number into a clip name, and Get returns the clip for that name, rendering it on the
 * first request and keeping it afterwards. Each recipe lays Wind down first, adds its own animals
 * or effects over it and hands the whole note list to Synth::Render with the same loop length.
 */
#include "game/map/MapSounds.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/Synth.h"

using engine::Note;
using engine::Synth;
using engine::Wave;

namespace {

Note Sound(double start, double duration, double from, double to, Wave wave, float gain, double attack,
           double release) {
    return Note{.start = start, .duration = duration, .frequency = from, .endFrequency = to, .wave = wave,
                .gain = gain, .attack = attack, .release = release};
}

// Soft gusts of noise that swell and fade, overlapping so the air never stops.
void Wind(std::vector<Note>& notes, float gain, int gusts) {
    // Gusts start at even steps but last 1.8 steps, so each runs on under the next; the last is
    // cut to one step, which ends it with the loop. Attack and release take 95% of the length, so
    // a gust hardly holds level.
    const double each = MapSounds::LoopLength / gusts;
    for (int i = 0; i < gusts; ++i) {
        const double start = i * each;
        const double length = std::min(each * 1.8, MapSounds::LoopLength - start);
        notes.push_back(Sound(start, length, 1000, 1000, Wave::Noise, gain * (i % 2 ? 0.8f : 1.0f), length * 0.45,
                              length * 0.5));
    }
    // A low hum under the gusts, in two halves so it fades in and out with the loop.
    for (int half = 0; half < 2; ++half)
        notes.push_back(Sound(half * 4.0, 4.0, 70, 64, Wave::Sine, gain * 1.4f, 1.5, 2.0));
}

// A short two-note whistle, rising or falling.
void Chirp(std::vector<Note>& notes, double at, double from, double to, float gain) {
    notes.push_back(Sound(at, 0.09, from, to, Wave::Sine, gain, 0.01, 0.04));
    // Starts 0.03 after the first note ends, at the pitch that one reached: 2800 to 3600 is
    // followed by 3600 to 3080.
    notes.push_back(Sound(at + 0.12, 0.07, to, from * 1.1, Wave::Sine, gain * 0.8f, 0.01, 0.03));
}

engine::AudioClip Meadow() {
    std::vector<Note> notes;
    Wind(notes, 0.05f, 4);
    const double at[] = {0.4, 1.3, 1.7, 3.1, 4.6, 5.0, 6.4, 7.1};
    // The pitches cycle with periods of three and four, so no pair repeats among the eight: the
    // first chirp rises from 2800 to 3600, the third falls from 3400 to 3100.
    for (int i = 0; i < 8; ++i) Chirp(notes, at[i], 2800 + 300 * (i % 3), 3600 - 250 * (i % 4), 0.16f);
    // A distant cuckoo.
    notes.push_back(Sound(2.2, 0.3, 740, 740, Wave::Sine, 0.12f, 0.03, 0.15));
    notes.push_back(Sound(2.55, 0.4, 587, 587, Wave::Sine, 0.12f, 0.03, 0.2));
    return Synth::Render("map_meadow", notes, MapSounds::LoopLength);
}

engine::AudioClip Olives() {
    std::vector<Note> notes;
    Wind(notes, 0.04f, 4);
    // Cicadas: bursts of fast clicks that swell and stop.
    for (double burst : {0.2, 2.9, 5.4}) {
        // A burst lasts 39 × 0.045 + 0.02 = 1.775. The gain climbs from 0.05 to 0.088 over twenty
        // clicks, then drops back and climbs again.
        for (int k = 0; k < 40; ++k)
            notes.push_back(Sound(burst + k * 0.045, 0.02, 4600, 4500, Wave::Square, 0.05f + 0.002f * (k % 20), 0.003,
                                  0.01));
    }
    return Synth::Render("map_olives", notes, MapSounds::LoopLength);
}

engine::AudioClip Desert() {
    std::vector<Note> notes;
    Wind(notes, 0.09f, 6);
    // Sand hissing in the strongest gusts.
    for (double at : {1.0, 4.4, 6.3})
        notes.push_back(Sound(at, 1.2, 6000, 6000, Wave::Noise, 0.03f, 0.5, 0.6));
    return Synth::Render("map_desert", notes, MapSounds::LoopLength);
}

engine::AudioClip Canyon() {
    std::vector<Note> notes;
    Wind(notes, 0.07f, 5);
    // An eagle's cry and its echo off the rocks.
    notes.push_back(Sound(1.0, 0.9, 2300, 1500, Wave::Triangle, 0.1f, 0.05, 0.5));
    notes.push_back(Sound(1.55, 0.9, 2300, 1500, Wave::Triangle, 0.035f, 0.05, 0.5));
    // Water dripping in a cave.
    for (double at : {3.3, 4.1, 5.6, 6.9}) notes.push_back(Sound(at, 0.12, 1400, 700, Wave::Sine, 0.12f, 0.003, 0.09));
    return Synth::Render("map_canyon", notes, MapSounds::LoopLength);
}

engine::AudioClip Pines() {
    std::vector<Note> notes;
    Wind(notes, 0.06f, 4);
    // An owl: two soft hoots, answered from farther off.
    for (double at : {1.2, 5.2}) {
        notes.push_back(Sound(at, 0.35, 392, 370, Wave::Sine, 0.16f, 0.05, 0.2));
        notes.push_back(Sound(at + 0.5, 0.6, 392, 349, Wave::Sine, 0.16f, 0.05, 0.35));
    }
    notes.push_back(Sound(3.2, 0.5, 370, 330, Wave::Sine, 0.06f, 0.05, 0.3));
    // Crickets at night.
    for (int k = 0; k < 24; ++k)
        notes.push_back(Sound(0.1 + k * 0.33, 0.05, 3900, 3900, Wave::Triangle, 0.035f, 0.005, 0.03));
    return Synth::Render("map_pines", notes, MapSounds::LoopLength);
}

}  // namespace

MapSounds* MapSounds::Current() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? &Of(*engine) : nullptr;
}

MapSounds& MapSounds::Of(engine::Engine& engine) { return engine.GetServices().Get<MapSounds>(); }

std::string_view MapSounds::ForLandscape(int landscape) {
    // Numbers past the end wrap round, so a landscape equal to the count of names gets the first
    // again; a negative one turns into a large unsigned value and still lands in range.
    return Names[static_cast<std::size_t>(landscape) % Names.size()];
}

engine::AudioClipRef MapSounds::Render(std::string_view name) {
    // Names are matched by position, so reordering Names without these lines would swap the
    // sounds.
    if (name == Names[0]) return std::make_shared<engine::AudioClip>(Meadow());
    if (name == Names[1]) return std::make_shared<engine::AudioClip>(Olives());
    if (name == Names[2]) return std::make_shared<engine::AudioClip>(Desert());
    if (name == Names[3]) return std::make_shared<engine::AudioClip>(Canyon());
    if (name == Names[4]) return std::make_shared<engine::AudioClip>(Pines());
    return nullptr;
}

engine::AudioClipRef MapSounds::Get(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    engine::AudioClipRef clip = Render(name);
    // An unknown name gives null and is not kept. The key is copied into a string, because the
    // caller's text need not outlive the call.
    if (clip) clips_.emplace(std::string(name), clip);
    return clip;
}
