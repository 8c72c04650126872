#include "processor/VeskAudioProcessor.h"

#include <cmath>

namespace
{
constexpr float singlePi = 3.14159274f;

float dynamicGain (float dynamicThreshold)
{
    const auto a = (float) ((double) dynamicThreshold * 1.4);
    const auto s = (float) std::pow (10.0, (double) (4.0f * a - 1.0f));
    if (a > 1.0f)
        return s;
    return a > 0.0f ? a * s : 0.0f;
}

float staticGain (float staticThreshold)
{
    return std::pow (10.0f, 25.0f * staticThreshold - 22.0f);
}

// Triangle of 2 * floor(c) + 1 taps normalised to sum 1; one tap below 1.
void buildKernel (vesk::SpectralGate& engine, float smoothness)
{
    const auto d = (int) std::floor (smoothness);
    const auto length = 2 * d + 1;
    if (length == engine.kernelLength)
        return;

    engine.kernel.resize ((size_t) length);
    engine.kernelLength = length;
    engine.halfWidth = d;
    if (smoothness < 1.0f)
    {
        engine.kernel[0] = 1.0f;
        return;
    }

    float sum = 0.0f;
    for (int i = 0; i < length; ++i)
    {
        engine.kernel[(size_t) i] = 1.0f - std::abs ((float) (i - d) / smoothness);
        sum += engine.kernel[(size_t) i];
    }
    for (auto& tap : engine.kernel)
        tap /= sum;
}

void setStickProbabilities (vesk::SpectralGate& engine, float stickLength, float maxStickLength, float stickProbability)
{
    if (stickLength >= maxStickLength)
        engine.pLeave = 0.0f;
    else
        engine.pLeave = (float) (1.0 / ((double) (stickLength * engine.sampleRate / (float) engine.frameLength) + 1.0));

    if (stickProbability == 1.0f)
    {
        engine.pEnter = 1.0f;
        return;
    }
    const auto enter = engine.pLeave * stickProbability / (1.0f - stickProbability);
    engine.pEnter = std::isnan (enter) ? 1.0f : std::min (enter, 1.0f);
}

// Tilt factor of one bin; r is 0 at 60 Hz and 1 at 20 kHz on a log scale.
float tiltAt (int k, float b60, float logQ, float bias, float cosTerm)
{
    const auto r = std::log ((float) k / b60) / logQ;
    const auto slope = (float) (-6.0 * (double) bias * std::atan ((double) (5.0f * (r - 0.5f))) / (double) singlePi);
    const auto e = slope - 2.0f * cosTerm;
    return (float) std::pow (10.0, (double) e);
}

void buildTilts (vesk::SpectralGate& engine, float bias)
{
    if (! engine.biasCleared && bias == engine.lastBias)
        return;

    const auto cosTerm = (float) std::cos ((double) (bias * singlePi) / 4.0);
    for (auto& channel : engine.channels)
    {
        channel.tilt.resize ((size_t) channel.hop);
        const auto nyquist = channel.sampleRate / 2.0f;
        const auto b60 = (float) channel.hop * 60.0f / nyquist;
        const auto q = ((float) channel.hop * 20000.0f / nyquist) / b60;
        const auto logQ = std::log (q);
        for (int k = 0; k < channel.hop; ++k)
            channel.tilt[(size_t) k] = tiltAt (k, b60, logQ, bias, cosTerm);
    }

    engine.lastBias = bias;
    engine.biasCleared = false;
    if (! engine.channels.empty())
    {
        const auto& tilt = engine.channels.front().tilt;
        const auto bins = std::min (tilt.size(), engine.display.biasLevels.size());
        for (size_t k = 0; k < bins; ++k)
            engine.display.biasLevels[k] = 10.0f * std::log10 (tilt[k]);
        engine.displayDirty = true;
    }
}
} // namespace

// A host may send any normalised value. The framework stores a NaN as it
// comes in a float parameter and in the toggle, so a block works only with
// finite values in range: a NaN keeps the last value read (the default before
// the first block), anything else is clamped. The choice never holds a NaN:
// the framework rounds one to an index as it stores it (the ordinary NaN to
// the empty first choice), which no read can tell from a chosen one.
float VeskAudioProcessor::readParameter (int index)
{
    const auto& record = info[index];
    auto* parameter = record.parameter;
    float value;
    if (record.kind == ParameterKind::continuous)
        value = static_cast<juce::AudioParameterFloat*> (parameter)->get();
    else if (record.kind == ParameterKind::choice)
        value = (float) static_cast<juce::AudioParameterChoice*> (parameter)->getIndex();
    else
        value = parameter->getValue();

    if (std::isnan (value))
        return lastGoodValue[index];
    const auto& range = parameter->getNormalisableRange();
    value = juce::jlimit (range.start, range.end, value);
    lastGoodValue[index] = value;
    return value;
}

void VeskAudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (1024, (float) sampleRate, juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels()));
}

void VeskAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    using namespace ParamIndex;

    // Each parameter is read once per block, in this order.
    const auto dynamicThreshold = readParameter (dynamicthresh);
    const auto staticThreshold = readParameter (staticthresh);
    const auto smoothness = readParameter (spreadwidth);
    const auto quantizationStep = readParameter (quantization);
    const auto responseSpeed = readParameter (speed);
    const auto curveAmount = readParameter (curve);
    const auto mixPercent = readParameter (mix);
    const auto gateRatio = readParameter (ratio);
    const auto resolution = (int) readParameter (mdctsize);
    const auto stickLength = readParameter (lossq);
    const auto stickProbability = readParameter (lossp);
    const auto biasValue = readParameter (bias);
    const auto freeze = readParameter (sticktoggle) >= 0.5f;

    engine.dynGain = dynamicGain (dynamicThreshold);
    engine.staticGain = staticGain (staticThreshold);
    buildKernel (engine, smoothness);
    engine.quantStep = quantizationStep;
    engine.responseSpeed = responseSpeed;
    engine.curveAmount = curveAmount;
    engine.wetMix = mixPercent / 100.0f;
    engine.gateRatio = gateRatio;

    const auto hop = resolutionSizes[(size_t) juce::jlimit (0, (int) resolutionSizes.size() - 1, resolution)];
    if (hop != engine.hop)
        engine.prepare (hop, engine.sampleRate, engine.numChannels);

    // Dry and processed signal both leave delayed by one frame.
    setLatencySamples (2 * hop);

    setStickProbabilities (engine, stickLength, info[lossq].max, stickProbability);
    buildTilts (engine, biasValue);
    engine.frozen = freeze;

    juce::ScopedNoDenormals noDenormals;

    const auto lastOutput = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (auto channel = getTotalNumInputChannels(); channel < lastOutput; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    engine.streamBlock (buffer.getArrayOfWritePointers(), buffer.getNumSamples(), buffer.getNumChannels());
}
