#include "SpectralGate.h"

namespace vesk
{
SpectralGate::SpectralGate() : handOver (std::make_shared<DisplayHandOver>()) {}
SpectralGate::~SpectralGate() = default;
void SpectralGate::prepare (int newHop, float newSampleRate, int newNumChannels)
{
    numChannels = newNumChannels;
    biasCleared = true;
    frameLength = 2 * newHop;
    hop = newHop;
    sampleRate = newSampleRate;
}
void SpectralGate::processFrame (int) {}
void SpectralGate::streamBlock (float* const*, int) {}
void SpectralGate::publishDisplay() {}
} // namespace vesk
