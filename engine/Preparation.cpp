#include "SpectralGate.h"

#include <stdexcept>

namespace vesk
{
namespace
{
bool isPositivePowerOfTwo (int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// One band step per bin at most: where bins are wider than bands the band
// index lags behind the frequency instead of jumping to it.
void buildBandMap (ChannelState& t)
{
    int b = 0;
    for (int k = 0; k < t.hop; ++k)
    {
        const float f = (float) k * (0.5f * t.sampleRate) / (float) t.hop;
        if (b < numBands - 1 && f > t.bandEdges[b])
            ++b;
        t.binBand[(size_t) k] = b;
    }
}

// Linear interpolation in power between the table rows around each bin,
// held at the first and last row outside the table.
void buildHearingThreshold (ChannelState& t)
{
    int next = 0; // first row above the previous bin's frequency
    for (int k = 0; k < t.hop; ++k)
    {
        const float f = (float) k * (0.5f * t.sampleRate) / (float) t.hop;
        float p;
        if (f < t.athTable[0].frequency)
        {
            p = t.athTable[0].power;
        }
        else
        {
            while (next < athTableSize && ! (t.athTable[next].frequency > f))
                ++next;

            if (next == athTableSize)
            {
                p = t.athTable[athTableSize - 1].power;
            }
            else
            {
                const auto& lo = t.athTable[next - 1];
                const auto& hi = t.athTable[next];
                p = lo.power + (hi.power - lo.power) / (hi.frequency - lo.frequency) * (f - lo.frequency);
            }
        }
        t.ath[(size_t) k] = p;
    }
}
} // namespace

void SpectralGate::prepare (int newHop, float newSampleRate, int newNumChannels)
{
    numChannels = newNumChannels;
    biasCleared = true;
    frameLength = (int) (2 * (long long) newHop);
    hop = newHop;
    sampleRate = newSampleRate;

    if (! isPositivePowerOfTwo (newHop))
        throw std::invalid_argument ("MDCT step size must be a power of 2");

    channels.resize ((size_t) numChannels);

    const auto bins = (size_t) hop;
    ChannelState t;
    t.sampleRate = sampleRate;
    t.hop = hop;
    for (auto* v : { &t.thresholds, &t.spectrum, &t.processed, &t.held, &t.staticThresholds,
                     &t.dynamicThresholds, &t.spreadShape, &t.ath, &t.staticCache, &t.staticCacheDb,
                     &t.staticCacheAth, &t.staticCacheTilt })
        v->assign (bins, 0.0f);
    t.binBand.assign (bins, 0);
    t.inputRing.assign (2 * bins, 0.0f);
    t.outputRing.assign (2 * bins, 0.0f);
    t.bandEnergy.assign (numBands, 0.0f);
    t.bandSpread.assign (numBands, 0.0f);
    t.shapeSpread.assign (numBands, 0.0f);

    buildBandMap (t);
    buildHearingThreshold (t);

    for (auto& ch : channels)
        ch = t;

    for (auto* curve : { &display.inputLevels, &display.outputLevels, &display.thresholdLevels,
                         &display.biasLevels, &display.staticLevels, &display.dynamicLevels,
                         &display.spreadLevels })
        curve->resize (bins, 0.0f);

    gateIndex.assign (bins, 0);
    gateValues.assign (bins, 0.0f);
    gateThresholds.assign (bins, 0.0f);

    // Built completely before it replaces the old one, so a failure keeps it.
    auto transform = std::make_unique<Mdct> (frameLength);
    mdct = std::move (transform);

    framePos = 0;
    displayPending = false;
    stuckShown = false;
    handOver->stuckShown.store (false, std::memory_order_relaxed);
}
} // namespace vesk
