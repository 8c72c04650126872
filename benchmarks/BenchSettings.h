#pragma once

#include "engine/SpectralGate.h"

#include <cstdint>
#include <vector>

namespace vesk::bench
{
constexpr float sampleRate = 44100.0f;
constexpr int numChannels = 2;
constexpr int blockSize = 512;

// The hops of the frequency-resolution choices, without the repeated 4.
const std::vector<int>& allHops();

// The engine settings the processor writes for its default parameter values
// (dynamic threshold 0.5, static threshold 0, smoothness 2, curve 1, mix 100,
// ratio 100, speed 0, quantization 0, bias 0, stick probability 0).
// Call after prepare.
void applyDefaultSettings (SpectralGate& engine);

// Stereo white noise, uniform in -0.5 .. 0.5, one vector per channel.
std::vector<std::vector<float>> whiteNoise (int numSamples, std::uint32_t seed);

// CPU time of the calling thread, in seconds.
double threadCpuSeconds();

// Logical cores this process may run on.
int coreCount();
} // namespace vesk::bench
