#pragma once

#include "ConstantTables.h"

#include <cmath>

// The per-bin and per-band operations of one frame, kept apart so each can
// be checked on its own.
namespace vesk::frame
{
// Downward expander: acts only while the smoothed power P lies below a
// non-zero threshold; a coefficient d dB below the threshold ends up
// ratio x d dB below it, one at or above it passes unchanged.
// thresholdDb, when given, is 10 log10 (threshold) computed beforehand.
inline float gate (float x, float power, float threshold, float ratio, const float* thresholdDb = nullptr)
{
    if (! (threshold > power && threshold != 0.0f && power != 0.0f))
        return x;

    const float t = thresholdDb != nullptr ? *thresholdDb : 10.0f * std::log10 (threshold);
    const float d = 10.0f * std::log10 (x * x) - t;
    const float r = d < 0.0f ? ratio : 1.0f;
    const auto magnitude = (float) std::pow (10.0, (double) ((r * d + t) / 20.0f));
    return x < 0.0f ? -magnitude : magnitude;
}

// Rounds the level in dB down to a multiple of step; magnitudes never grow.
inline float quantize (float x, float step)
{
    if (step == 0.0f || x == 0.0f)
        return x;

    const float level = std::floor (20.0f * std::log10 (std::abs (x)) / step) * step / 20.0f;
    const float magnitude = std::pow (10.0f, level);
    return x < 0.0f ? -magnitude : magnitude;
}

// A held magnitude with the current sign; where the current coefficient is
// zero the held one keeps its own sign.
inline float hold (float held, float processed)
{
    const bool opposite = (held > 0.0f && processed < 0.0f) || (held < 0.0f && processed > 0.0f);
    return opposite ? -held : held;
}

// Power in dB, -10000 where there is no power.
inline float levelDb (float power)
{
    return power > 0.0f ? 10.0f * std::log10 (power) : -10000.0f;
}

// Spreads the band energies over their neighbours; taps that land outside
// the bands are dropped, nothing is renormalised at the edges.
inline void spreadBands (const float* energy, const float* kernel, int taps, int halfWidth, float* spread)
{
    for (int b = 0; b < numBands; ++b)
        spread[b] = 0.0f;

    for (int b = 0; b < numBands; ++b)
        for (int j = 0; j < taps; ++j)
        {
            const int target = b - halfWidth + j;
            if (target >= 0 && target < numBands)
                spread[target] += kernel[j] * energy[b];
        }
}

// The kernel centred on the middle band and scaled by its energy (display).
inline void placeShape (const float* energy, const float* kernel, int taps, int halfWidth, float* shape)
{
    constexpr int centre = 13;

    for (int b = 0; b < numBands; ++b)
        shape[b] = 0.0f;

    for (int j = 0; j < taps; ++j)
    {
        const int target = centre - halfWidth + j;
        if (target >= 0 && target < numBands)
            shape[target] = kernel[j] * energy[centre];
    }
}
} // namespace vesk::frame
