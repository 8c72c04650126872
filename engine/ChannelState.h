#pragma once

#include "ConstantTables.h"

#include <vector>

namespace vesk
{
// Everything one channel carries between frames. Copyable: preparation
// builds one template and copies it into every channel.
struct ChannelState
{
    ChannelState();

    std::vector<float> thresholds;        // final threshold per bin (power)
    std::vector<float> spectrum;          // MDCT coefficients of the current frame
    std::vector<float> processed;         // after gate, quantization and hold
    std::vector<float> held;              // last processed spectrum of a free frame
    std::vector<float> inputRing;         // last N input samples
    std::vector<float> outputRing;        // overlap-add accumulator
    std::vector<float> staticThresholds;
    std::vector<float> dynamicThresholds;
    std::vector<float> spreadShape;       // display only
    int hop = 0;
    std::vector<float> tilt;              // bias factor on power; sized by the block processing
    float bandEdges[numBands];
    std::vector<float> ath;               // hearing threshold per bin, linear power
    std::vector<float> bandEnergy;
    std::vector<float> bandSpread;
    std::vector<float> shapeSpread;       // display only
    std::vector<int> binBand;
    float sampleRate = 0.0f;
    AthPoint athTable[athTableSize];
    std::vector<float> smoothedPower;     // sized at the first frame after a preparation
    float smoothingAlpha = 1.0f;
    float lastTau = 0.0f;

    // The static threshold depends on the settings only: kept per bin, tilt
    // included, with its level in dB for the gate, together with the
    // settings and tables it was built from. Sized by the preparation.
    std::vector<float> staticCache;
    std::vector<float> staticCacheDb;
    std::vector<float> staticCacheAth;
    std::vector<float> staticCacheTilt;
    float staticCacheCurve = 0.0f;
    float staticCacheGain = 0.0f;
    bool staticCacheTilted = false;
    bool staticCacheValid = false;
};
} // namespace vesk
