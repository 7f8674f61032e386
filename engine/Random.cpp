#include "engine/Random.h"

#include <chrono>

namespace engine {

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Width as unsigned 64-bit so INT_MIN..INT_MAX does not overflow; rejection keeps it
    // free of modulo bias.
    const uint64_t width = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % width);
    uint64_t r = gen_();
    while (r >= limit) r = gen_();
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % width));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps: both 0 and 1 are reachable.
    const uint64_t bits = gen_() >> 40;
    return static_cast<float>(static_cast<double>(bits) / static_cast<double>((1u << 24) - 1));
}

float Random::Range(float min, float maxInclusive) {
    const double v = Value();
    const double lo = min < maxInclusive ? min : maxInclusive;
    const double hi = min < maxInclusive ? maxInclusive : min;
    double r = lo + (hi - lo) * v;
    // Rounding must not step outside the closed range.
    if (r < lo) r = lo;
    if (r > hi) r = hi;
    return static_cast<float>(r);
}

uint64_t Random::FreshSeed() {
    std::random_device device;
    const uint64_t hi = device();
    const uint64_t lo = device();
    return (hi << 32) ^ lo ^
           static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace engine
