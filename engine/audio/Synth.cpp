/*
 * Renders notes into one mono clip of 16-bit samples. Render adds each note, sample by sample,
 * into a buffer of doubles, and only the finished sum is limited and rounded, so overlapping notes
 * don't clip one by one. Shape gives the waveform at a phase counted in cycles. The noise state
 * starts from a fixed seed in each Render and runs on from note to note, so the order of noise
 * notes affects the samples.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace engine {
namespace {

double Shape(Wave wave, double phase, std::uint32_t& noise) {
    const double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine: return std::sin(2 * std::numbers::pi * p);
        case Wave::Square: return p < 0.5 ? 0.6 : -0.6;  // square is loud; keep it level with the others
        case Wave::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        case Wave::Saw: return (2 * p - 1) * 0.7;
        case Wave::Noise:
            // The unsigned product wraps, which is what this generator relies on. The upper 24
            // bits divided by 2^23 give 0 to just under 2, so the result lies from -1 to just
            // under 1.
            noise = noise * 1664525u + 1013904223u;
            return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
    return 0;
}

}  // namespace

double Synth::Pitch(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

AudioClip Synth::Render(std::string name, std::span<const Note> notes, double length, int sampleRate) {
    const auto frames = static_cast<std::size_t>(std::max(0.0, length) * sampleRate);
    std::vector<double> mix(frames, 0.0);
    std::uint32_t noise = 0x2545F491u;
    for (const Note& n : notes) {
        const auto first = static_cast<std::size_t>(std::max(0.0, n.start) * sampleRate);
        const auto count = static_cast<std::size_t>(std::max(0.0, n.duration) * sampleRate);
        const double endFreq = n.endFrequency > 0 ? n.endFrequency : n.frequency;
        double phase = 0;
        for (std::size_t i = 0; i < count && first + i < frames; ++i) {
            const double t = static_cast<double>(i) / sampleRate;
            const double along = n.duration > 0 ? t / n.duration : 0;
            const double freq = n.frequency + (endFreq - n.frequency) * along;
            double env = 1;
            if (n.attack > 0 && t < n.attack) env = t / n.attack;
            const double left = n.duration - t;
            // Where attack and release overlap in a short note, the lower of the two levels wins,
            // so the level never jumps.
            if (n.release > 0 && left < n.release) env = std::min(env, std::max(0.0, left / n.release));
            mix[first + i] += n.gain * env * Shape(n.wave, phase, noise);
            // Phase is summed step by step rather than computed as frequency times time, which
            // keeps the wave continuous while the pitch glides.
            phase += freq / sampleRate;
        }
    }
    AudioClip clip;
    clip.name = std::move(name);
    clip.sampleRate = sampleRate;
    clip.channels = 1;
    clip.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double limited = std::tanh(mix[i]);  // soft limit instead of harsh clipping
        // tanh stays within -1..1, so the result fits 16 bits: a mix of 1.0 gives 0.7616 and is
        // stored as 24371.
        clip.samples[i] = static_cast<std::int16_t>(std::lround(limited * 32000.0));
    }
    return clip;
}

}  // namespace engine
