#pragma once
// The engine's random numbers: whole numbers in a half-open range, decimals in a closed
// range. Seedable so a run (or a test) can be repeated.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed) { Seed(seed); }
    void Seed(uint64_t seed) {
        seed_ = seed;
        gen_.seed(seed);
    }
    uint64_t GetSeed() const { return seed_; }

    // A whole number in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    // A decimal in [min, maxInclusive]; the bounds may come in either order.
    float Range(float min, float maxInclusive);
    // A decimal in [0, 1].
    float Value();

    static uint64_t FreshSeed();

private:
    uint64_t seed_ = 0;
    std::mt19937_64 gen_;
};

}  // namespace engine
