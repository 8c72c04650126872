#pragma once

#include "engine/SpectralGate.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace vesk::test
{
using Signal = std::vector<std::vector<float>>; // one vector per channel

// Settings under which a frame passes the spectrum through unchanged:
// zero thresholds, no quantization, never stuck or frozen, all wet.
void setNeutral (SpectralGate& engine);

// Gate, spreading, quantization and both stick probabilities switched on.
void setActive (SpectralGate& engine);

// Every channel's tilt set to hop copies of factor.
void setTilt (SpectralGate& engine, float factor);

Signal noise (int numChannels, int numSamples, std::uint32_t seed, float amplitude = 0.5f);

// Streams the signal in place, cut into blocks by nextBlockSize (called
// with the samples left, returns 1 .. that).
void stream (SpectralGate& engine, Signal& signal, const std::function<int (int)>& nextBlockSize);
void streamWhole (SpectralGate& engine, Signal& signal);

float maxAbsDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to);
} // namespace vesk::test
