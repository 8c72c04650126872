#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The stuck state after each of 64 frames, at even odds of entering and
// leaving (a mean stick of one frame), the input silent.
std::vector<bool> stickPattern (VeskAudioProcessor& processor)
{
    processor.prepareToPlay (44100.0, 4096);
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    auto block = [&] (int n)
    {
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        view.clear();
        processor.processBlock (view, midi);
    };
    block (1); // settles the default resolution's hop

    auto& engine = processor.engine;
    auto* length = processor.info[ParamIndex::lossq].parameter;
    length->setValue (length->convertTo0to1 ((float) engine.frameLength / engine.sampleRate));
    processor.info[ParamIndex::lossp].parameter->setValue (0.5f);
    std::vector<bool> pattern;
    for (int i = 0; i < 64; ++i)
    {
        block (engine.hop); // one frame
        pattern.push_back (engine.stuckShown);
    }
    return pattern;
}

// Each instance seeds its own generator when constructed, so two sessions,
// even two instances constructed at once, stick differently.
TEST (StickSeed, InstancesConstructedTogetherStickDifferently)
{
    VeskAudioProcessor first, second;
    const auto a = stickPattern (first);
    EXPECT_NEAR (first.engine.pLeave, 0.5f, 1e-3f);
    EXPECT_NEAR (first.engine.pEnter, 0.5f, 1e-3f);
    EXPECT_NE (a, stickPattern (second));
}
} // namespace
