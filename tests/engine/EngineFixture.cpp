/*
 * Helpers that put a SpectralGate's public fields into known states and drive it with test
 * signals. setNeutral and setActive write parameters directly, then reset the per-channel tilt
 * through setTilt. The channels come from prepare, so it must run first, because each tilt is
 * sized to the hop. noise builds seeded signals, and stream feeds them to streamBlock in
 * caller-chosen blocks, overwriting them with the output.
 */
#include "EngineFixture.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vesk::test
{
void setTilt (SpectralGate& engine, float factor)
{
    for (auto& ch : engine.channels)
        ch.tilt.assign ((size_t) engine.hop, factor);
    engine.biasCleared = false;
}

void setNeutral (SpectralGate& engine)
{
    // The kernel, its length and halfWidth are zeroed together so spreading sees no taps.
    engine.kernel.clear();
    engine.kernelLength = 0;
    engine.halfWidth = 0;
    engine.dynGain = 0.0f;
    engine.staticGain = 0.0f;
    engine.curveAmount = 0.0f;
    engine.quantStep = 0.0f;
    engine.responseSpeed = 0.0f;
    engine.gateRatio = 1.0f;
    engine.pEnter = 0.0f;
    engine.pLeave = 0.0f;
    engine.stuck = false;
    engine.frozen = false;
    engine.wetMix = 1.0f;
    setTilt (engine, 1.0f);
}

void setActive (SpectralGate& engine)
{
    // Nine symmetric taps peaking at 1.0 in the middle; 9 = 2 × 4 + 1 matches halfWidth 4.
    engine.kernel = { 0.05f, 0.1f, 0.2f, 0.4f, 1.0f, 0.4f, 0.2f, 0.1f, 0.05f };
    engine.kernelLength = (int) engine.kernel.size();
    engine.halfWidth = 4;
    engine.dynGain = 0.5f;
    engine.staticGain = 1.0e-6f;
    engine.curveAmount = 0.5f;
    engine.quantStep = 3.0f;
    engine.responseSpeed = 0.3f;
    engine.gateRatio = 4.0f;
    engine.pEnter = 0.05f;
    engine.pLeave = 0.2f;
    engine.frozen = false;
    engine.wetMix = 0.8f;
    setTilt (engine, 1.0f);
    // Runs after setTilt has sized each tilt to hop; tilt then rises linearly, for example 0.5,
    // 0.75, 1.0, 1.25 at hop 4.
    for (auto& ch : engine.channels)
        for (size_t k = 0; k < ch.tilt.size(); ++k)
            ch.tilt[k] = 0.5f + (float) k / (float) ch.tilt.size();
}

Signal noise (int numChannels, int numSamples, std::uint32_t seed, float amplitude)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    // One generator fills the channels in turn, so channels differ but the same seed repeats the
    // whole signal.
    Signal s ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
    for (auto& ch : s)
        for (auto& x : ch)
            x = dist (gen);
    return s;
}

void stream (SpectralGate& engine, Signal& signal, const std::function<int (int)>& nextBlockSize)
{
    // All channels are taken to have the first channel's length.
    const int total = signal.empty() ? 0 : (int) signal[0].size();
    std::vector<float*> pointers (signal.size());
    for (int done = 0; done < total;)
    {
        // nextBlockSize must return at least 1; a 0 would never advance done.
        const int n = nextBlockSize (total - done);
        for (size_t c = 0; c < signal.size(); ++c)
            pointers[c] = signal[c].data() + done;
        engine.streamBlock (pointers.data(), n);
        done += n;
    }
}

void streamWhole (SpectralGate& engine, Signal& signal)
{
    stream (engine, signal, [] (int left) { return left; });
}

// Compares the half-open range [from, to) without bounds checks; returns 0 when the range is
// empty.
float maxAbsDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
{
    float worst = 0.0f;
    for (size_t i = from; i < to; ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}
} // namespace vesk::test
