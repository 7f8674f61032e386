#pragma once
// A tiny note synthesiser for the game's own sound effects and music loops: notes of
// simple wave shapes with an attack/release envelope and an optional pitch glide,
// mixed into one mono clip. Rendering is deterministic, so a clip is the same on
// every machine and every run.
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Note {
    double start = 0;           // seconds from the clip's start
    double duration = 0.1;      // seconds, release included
    double frequency = 440;     // Hz at the start
    double endFrequency = 0;    // Hz at the end; 0 keeps the start pitch
    Wave wave = Wave::Sine;
    float gain = 0.5f;          // 0..1 before mixing
    double attack = 0.005;      // seconds
    double release = 0.05;      // seconds at the end of the note
};

class Synth {
public:
    // Notes past length are cut; overlapping notes add up and are softly limited.
    static AudioClip Render(std::string name, std::span<const Note> notes, double length, int sampleRate = 44100);
    // Equal-tempered pitch of a MIDI note number (69 = A4 = 440 Hz).
    static double Pitch(int midiNote);
};

}  // namespace engine
