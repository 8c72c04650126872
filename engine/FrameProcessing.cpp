#include "FrameMath.h"
#include "GateKernel.h"
#include "NonFinite.h"
#include "SpectralGate.h"
#include "StickDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vesk
{
namespace
{
// The smoothing time constant is counted in frames of N samples.
void updateSmoothing (ChannelState& ch, float responseSpeed)
{
    const float tau = ch.sampleRate * responseSpeed / (float) (2 * ch.hop);
    if (tau == ch.lastTau)
        return;

    if (tau > 0.0f)
    {
        ch.lastTau = tau;
        ch.smoothingAlpha = (float) (1.0 - std::exp (-2.2 / (double) tau));
    }
    else if (tau == 0.0f)
    {
        ch.lastTau = 0.0f;
        ch.smoothingAlpha = 1.0f;
    }
}

// Rebuilds the static threshold of every bin, with its tilt and its level,
// when the curve, the static gain, the tilt or the hearing threshold differ
// from those it was built from. The same operations as a rebuild in every
// frame, so the values are the same.
void updateStaticCache (ChannelState& ch, int bins, float curveAmount, float staticGain, bool tilted)
{
    const auto sameBits = [] (const float* a, const float* b, int count)
    { return std::memcmp (a, b, (size_t) count * sizeof (float)) == 0; };

    if (ch.staticCacheValid && tilted == ch.staticCacheTilted && sameBits (&curveAmount, &ch.staticCacheCurve, 1)
        && sameBits (&staticGain, &ch.staticCacheGain, 1) && sameBits (ch.ath.data(), ch.staticCacheAth.data(), bins)
        && (! tilted || sameBits (ch.tilt.data(), ch.staticCacheTilt.data(), bins)))
        return;

    float* statics = ch.staticCache.data();
    const float* ath = ch.ath.data();
    const float flatPart = std::pow (60.0f, 1.0f - curveAmount);
    for (int k = 0; k < bins; ++k)
        statics[k] = flatPart * std::pow (ath[k], curveAmount) * staticGain;
    if (tilted)
        for (int k = 0; k < bins; ++k)
            statics[k] *= ch.tilt[(size_t) k];
    for (int k = 0; k < bins; ++k)
        ch.staticCacheDb[(size_t) k] = 10.0f * std::log10 (statics[k]);

    std::copy_n (ch.ath.data(), bins, ch.staticCacheAth.data());
    if (tilted)
        std::copy_n (ch.tilt.data(), bins, ch.staticCacheTilt.data());
    ch.staticCacheCurve = curveAmount;
    ch.staticCacheGain = staticGain;
    ch.staticCacheTilted = tilted;
    ch.staticCacheValid = true;
}
} // namespace

void SpectralGate::processChannel (ChannelState& ch)
{
    const int bins = hop;
    const float* x = ch.spectrum.data();

    updateSmoothing (ch, responseSpeed);

    if (ch.smoothedPower.size() != ch.spectrum.size())
        ch.smoothedPower.resize (ch.spectrum.size(), 0.0f);

    float* power = ch.smoothedPower.data();
    const float alpha = ch.smoothingAlpha;
    for (int k = 0; k < bins; ++k)
        power[k] = (x[k] * x[k] - power[k]) * alpha + power[k];
    // Bad input must not poison the history for good; band energies are
    // taken from these powers, so they recover with them.
    zeroNonFinite (power, bins);

    const int* band = ch.binBand.data();
    float* energy = ch.bandEnergy.data();
    for (int k = 0; k < bins; ++k)
        energy[band[k]] = power[k];

    const int taps = (int) kernel.size();
    frame::spreadBands (energy, kernel.data(), taps, halfWidth, ch.bandSpread.data());
    frame::placeShape (energy, kernel.data(), taps, halfWidth, ch.shapeSpread.data());

    float* statics = ch.staticThresholds.data();
    float* dynamics = ch.dynamicThresholds.data();
    float* shape = ch.spreadShape.data();

    // The block processing builds the tilt before any frame; without one the
    // thresholds stay untilted rather than reading past its end.
    const bool tilted = (int) ch.tilt.size() >= bins;
    const float* tilt = ch.tilt.data();

    updateStaticCache (ch, bins, curveAmount, staticGain, tilted);

    // Thresholds of every bin in one pass: static from the cache, dynamic and
    // the spread shape from the bands, both tilted, then the larger of the two.
    const float* cache = ch.staticCache.data();
    const float* bandSpread = ch.bandSpread.data();
    const float* shapeSpread = ch.shapeSpread.data();
    float* thresholds = ch.thresholds.data();
    float* processed = ch.processed.data();
    const float gain = dynGain;
    const auto threshold = [=] (int k, float tiltFactor)
    {
        const float s = cache[k];
        const float d = bandSpread[band[k]] * gain * tiltFactor;
        statics[k] = s;
        dynamics[k] = d;
        shape[k] = shapeSpread[band[k]] * gain * tiltFactor;
        thresholds[k] = d > s ? d : s;
    };
    if (tilted)
        for (int k = 0; k < bins; ++k)
            threshold (k, tilt[k]);
    else
        for (int k = 0; k < bins; ++k)
            threshold (k, 1.0f);

    if (quantStep == 0.0f)
    {
        // Gather the coefficients the gate acts on and gate them several at
        // a time; all others pass unchanged.
        int* index = gateIndex.data();
        float* values = gateValues.data();
        float* levels = gateThresholds.data();
        int acting = 0;
        for (int k = 0; k < bins; ++k)
        {
            const float theta = thresholds[k];
            processed[k] = x[k];
            index[acting] = k;
            values[acting] = x[k];
            levels[acting] = theta;
            acting += (theta > power[k] && theta != 0.0f && power[k] != 0.0f) ? 1 : 0;
        }
        frame::gateActing (values, levels, acting, gateRatio, values);
        for (int i = 0; i < acting; ++i)
            processed[index[i]] = values[i];
    }
    else
    {
        // Rounding the level down to whole steps would turn the smallest
        // difference in the gate's result into a whole step now and then:
        // here the gate runs one coefficient at a time, to the bit as ever.
        const float* staticDb = ch.staticCacheDb.data();
        for (int k = 0; k < bins; ++k)
        {
            const bool dynamicWins = dynamics[k] > statics[k];
            const float gated = frame::gate (x[k], power[k], thresholds[k], gateRatio,
                                             dynamicWins ? nullptr : staticDb + k);
            processed[k] = frame::quantize (gated, quantStep);
        }
    }
}

void SpectralGate::processFrame (int frameStart)
{
    const int bins = hop;

    for (auto& ch : channels)
        mdct->forward (ch.inputRing.data(), frameStart, ch.spectrum.data());

    for (auto& ch : channels)
        processChannel (ch);

    const float u = stickDraw.next();
    if (stuck && u < pLeave)
        stuck = false;
    else if (! stuck && u < pEnter)
        stuck = true;
    stuckShown = stuck;

    for (auto& ch : channels)
    {
        float* processed = ch.processed.data();
        float* held = ch.held.data();
        if (stuckShown || frozen)
        {
            for (int k = 0; k < bins; ++k)
                processed[k] = frame::hold (held[k], processed[k]);
        }
        else
        {
            std::copy_n (processed, bins, held);
            zeroNonFinite (held, bins);
        }
    }

    for (auto& ch : channels)
        mdct->inverseAdd (ch.processed.data(), ch.outputRing.data(), frameStart);

    if (! streaming)
        updateDisplay();
}

void SpectralGate::updateDisplay()
{
    const float count = (float) numChannels;
    for (int i = 0; i < hop; ++i)
    {
        float input = 0.0f, output = 0.0f, threshold = 0.0f, statics = 0.0f, dynamics = 0.0f, shape = 0.0f;
        for (const auto& ch : channels)
        {
            const auto k = (size_t) i;
            input += ch.spectrum[k];
            output += ch.processed[k];
            threshold += ch.thresholds[k];
            statics += ch.staticThresholds[k];
            dynamics += ch.dynamicThresholds[k];
            shape += ch.spreadShape[k];
        }
        input /= count;
        output /= count;

        const auto k = (size_t) i;
        display.inputLevels[k] = frame::levelDb (input * input);
        display.outputLevels[k] = frame::levelDb (output * output);
        display.thresholdLevels[k] = frame::levelDb (threshold / count);
        display.staticLevels[k] = frame::levelDb (statics / count);
        display.dynamicLevels[k] = frame::levelDb (dynamics / count);
        display.spreadLevels[k] = frame::levelDb (shape / count);
    }
}
} // namespace vesk
