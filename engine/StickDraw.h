#pragma once

#include <cstdint>

namespace vesk
{
// The stick process's own generator (SplitMix64): one uniform draw from 0 to
// 1 per frame. Its state is plain data in the engine, so the draws are the
// same whichever thread processes, and they take no lock and make no system
// call. Until seeded, every engine draws the same sequence.
class StickDraw
{
public:
    void seed (std::uint64_t value) { state = value; }

    // 0 to 1, both ends included: 2^24 equally spaced values, so a
    // probability of 1 passes a strict comparison unless the draw is exactly 1.
    float next()
    {
        state += increment;
        const auto bits = (std::uint32_t) (mix (state) >> 40);
        return (float) bits / (float) 0xFFFFFF;
    }

    // A seed from the clock, read on the calling thread; calls within one
    // tick of the clock still get different seeds, so instances constructed
    // together draw differently.
    static std::uint64_t clockSeed();

private:
    static constexpr std::uint64_t increment = 0x9E3779B97F4A7C15ull;

    static std::uint64_t mix (std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state = 0;
};
} // namespace vesk
