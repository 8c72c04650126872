/*
 * Drives a prepared processor by hand and checks how parameter values map onto the engine's state:
 * transform size and latency, gains, spreading kernels, stick probabilities, the bias tilt, copied
 * values and a mono block. Mappings take effect in processBlock, so each test sets values and runs
 * a block of silence before reading the engine.
 */
#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A prepared stereo processor at 44.1 kHz whose blocks are run by hand.
struct Mapping : ::testing::Test
{
    VeskAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;

    void SetUp() override { processor.prepareToPlay (44100.0, 64); }

    void set (int index, float plainValue)
    {
        auto* p = processor.info[index].parameter;
        // Takes a plain value in the parameter's own range and stores its normalised form; for
        // example, mix 40 of 0 to 100 becomes 0.4.
        p->setValue (p->convertTo0to1 (plainValue));
    }

    void block()
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    // Each step sets smoothness and runs a block, so a kernel can depend on the value before it.
    // The fixture's processor also carries its kernel over from earlier calls in the same test.
    std::vector<float> kernelAfter (std::initializer_list<float> smoothnessSteps)
    {
        for (auto s : smoothnessSteps)
        {
            set (ParamIndex::spreadwidth, s);
            block();
        }
        return processor.engine.kernel;
    }
};

void expectKernel (const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-6f) << "tap " << i;
}
} // namespace

TEST_F (Mapping, FirstBlockReprepareAndLatency)
{
    // Before the first block, the hop is 1024 and no latency is reported. The first block applies
    // the default choice index 8, giving a hop of 512 and a latency of 1024, two hops.
    EXPECT_EQ (processor.engine.hop, 1024);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    block();
    EXPECT_EQ (processor.engine.hop, 512);
    EXPECT_EQ (processor.getLatencySamples(), 1024);

    // Index 0 gives a hop of 4 and a latency of 8, again two hops.
    processor.info[ParamIndex::mdctsize].parameter->setValue (0.0f); // the empty first choice
    block();
    EXPECT_EQ (processor.engine.hop, 4);
    EXPECT_EQ (processor.getLatencySamples(), 8);
}

TEST_F (Mapping, DynamicAndStaticGains)
{
    struct Case { float dynamic; float gain; float tolerance; };
    // Normalised dynamic threshold against the resulting gain, each with its own tolerance: 1/1.4
    // gives exactly 1000, and 1.0 gives about 39810.7.
    const Case cases[] = { { 0.0f, 0.0f, 0.0f }, { 0.5f, 44.167f, 0.01f }, { 1.0f / 1.4f, 1000.0f, 0.0f }, { 1.0f, 39810.7f, 1.0f } };
    for (const auto& c : cases)
    {
        processor.info[ParamIndex::dynamicthresh].parameter->setValue (c.dynamic);
        block();
        EXPECT_NEAR (processor.engine.dynGain, c.gain, c.tolerance) << c.dynamic;
    }

    set (ParamIndex::staticthresh, 1.0f);
    block();
    EXPECT_FLOAT_EQ (processor.engine.staticGain, 1000.0f);
    set (ParamIndex::staticthresh, 0.0f);
    block();
    EXPECT_FLOAT_EQ (processor.engine.staticGain, 1e-22f);
}

TEST_F (Mapping, SpreadingKernels)
{
    // Each case starts from the kernel the one before left behind: 2.9 after 2.0 keeps the
    // five-tap kernel, while 1.5 then 2.5 gives taps 1, 3, 5, 3, 1 over their sum, 13.
    expectKernel (kernelAfter ({ 0.0f }), { 1.0f });
    expectKernel (kernelAfter ({ 0.5f }), { 1.0f });
    expectKernel (kernelAfter ({ 2.0f }), { 0.0f, 0.25f, 0.5f, 0.25f, 0.0f });
    expectKernel (kernelAfter ({ 2.9f }), { 0.0f, 0.25f, 0.5f, 0.25f, 0.0f }); // same length: kept
    expectKernel (kernelAfter ({ 1.5f, 2.5f }), { 1 / 13.0f, 3 / 13.0f, 5 / 13.0f, 3 / 13.0f, 1 / 13.0f });
    expectKernel (kernelAfter ({ 1.0f, 1.5f }), { 0.0f, 1.0f, 0.0f });
    expectKernel (kernelAfter ({ 0.5f, 1.5f }), { 0.2f, 0.6f, 0.2f });
    EXPECT_EQ (processor.engine.halfWidth, 1);

    std::vector<float> ten;
    // Twenty-one triangular taps for half-width 10, peaking at 0.1 in the middle and summing to 1.
    for (int i = 0; i < 21; ++i)
        ten.push_back ((1.0f - std::abs (i - 10) / 10.0f) / 10.0f);
    expectKernel (kernelAfter ({ 10.0f }), ten);
    EXPECT_EQ (processor.engine.halfWidth, 10);
}

TEST_F (Mapping, StickProbabilities)
{
    struct Case { float length, probability, leave, enter; };
    // Each row gives stick length in seconds, stick probability, and the expected chances of
    // leaving and entering the stuck state. At length 3, only probability 1 gives a nonzero chance
    // of entering.
    const Case cases[] = {
        { 0.5f, 0.0f, 1.0f / 22.5332f, 0.0f },
        { 0.5f, 0.5f, 1.0f / 22.5332f, 1.0f / 22.5332f },
        { 0.5f, 0.9f, 1.0f / 22.5332f, 0.39941f },
        { 3.0f, 0.5f, 0.0f, 0.0f },
        { 3.0f, 0.99f, 0.0f, 0.0f },
        { 3.0f, 1.0f, 0.0f, 1.0f },
        { 0.5f, 1.0f, 1.0f / 22.5332f, 1.0f },
    };
    for (const auto& c : cases)
    {
        set (ParamIndex::lossq, c.length);
        set (ParamIndex::lossp, c.probability);
        block();
        EXPECT_NEAR (processor.engine.pLeave, c.leave, 1e-5f) << c.length << " " << c.probability;
        EXPECT_NEAR (processor.engine.pEnter, c.enter, 1e-5f) << c.length << " " << c.probability;
    }
}

TEST_F (Mapping, BiasTiltCurve)
{
    // Bin k lies at k * 22050 / 512 Hz; about 1095 Hz is bin 25.4.
    struct Case { float bias; float atBinZero; };
    // Bias against the level of bin 0 in the display curve: 0 gives a flat -20, and 2 and -2 give
    // 60 and -60.
    const Case cases[] = { { 0.0f, -20.0f }, { 1.0f, 15.86f }, { 2.0f, 60.0f }, { -2.0f, -60.0f } };
    for (const auto& c : cases)
    {
        set (ParamIndex::bias, c.bias);
        block();
        const auto& levels = processor.engine.display.biasLevels;
        ASSERT_EQ (levels.size(), 512u);
        EXPECT_NEAR (levels[0], c.atBinZero, 0.01f) << c.bias;
        EXPECT_EQ (processor.engine.channels[1].tilt, processor.engine.channels[0].tilt);
    }

    set (ParamIndex::bias, 0.0f);
    block();
    for (auto level : processor.engine.display.biasLevels)
        ASSERT_NEAR (level, -20.0f, 1e-4f);

    set (ParamIndex::bias, 2.0f);
    block();
    const auto& levels = processor.engine.display.biasLevels;
    // At bias 2, the curve crosses zero between bins 25 and 26.
    EXPECT_GT (levels[25], 0.0f);
    EXPECT_LT (levels[26], 0.0f);
    EXPECT_NEAR (levels[511], -45.9f, 0.5f); // just below 22 kHz, a little past the 20 kHz value
}

TEST_F (Mapping, TiltRebuiltOnlyAfterPreparationOrChange)
{
    set (ParamIndex::bias, 2.0f);
    block();
    // An unchanged bias leaves this marker in place, because the curve is not rebuilt.
    processor.engine.display.biasLevels[0] = 123.0f; // marks an untouched curve
    block();
    EXPECT_EQ (processor.engine.display.biasLevels[0], 123.0f);

    // A preparation clears the tilts; the bias at the end of its range is still rebuilt.
    processor.prepareToPlay (44100.0, 64);
    EXPECT_TRUE (processor.engine.channels[0].tilt.empty());
    block();
    EXPECT_EQ (processor.engine.channels[0].tilt.size(), 512u);
    EXPECT_NEAR (processor.engine.display.biasLevels[0], 60.0f, 0.01f);
}

TEST_F (Mapping, CopiesAndFreeze)
{
    set (ParamIndex::quantization, 6.0f);
    set (ParamIndex::speed, 0.25f);
    set (ParamIndex::curve, 0.75f);
    set (ParamIndex::mix, 40.0f);
    set (ParamIndex::ratio, 10.0f);
    processor.info[ParamIndex::sticktoggle].parameter->setValue (1.0f);
    block();
    const auto& e = processor.engine;
    EXPECT_FLOAT_EQ (e.quantStep, 6.0f);
    EXPECT_FLOAT_EQ (e.responseSpeed, 0.25f);
    EXPECT_FLOAT_EQ (e.curveAmount, 0.75f);
    EXPECT_FLOAT_EQ (e.wetMix, 0.4f);
    // Ratio is compared with a tolerance because its skewed range makes the round trip through
    // normalised form inexact.
    EXPECT_NEAR (e.gateRatio, 10.0f, 1e-4f);
    EXPECT_TRUE (e.frozen);
}

TEST_F (Mapping, BlockWithFewerChannelsThanPrepared)
{
    // With the dynamic threshold at 0, the output is expected to be the input delayed by the
    // reported latency, within 2e-6.
    set (ParamIndex::dynamicthresh, 0.0f);
    juce::AudioBuffer<float> mono (1, 4096);
    juce::Random random (3);
    for (int i = 0; i < mono.getNumSamples(); ++i)
        mono.setSample (0, i, random.nextFloat() - 0.5f);
    const juce::AudioBuffer<float> input (mono);

    processor.processBlock (mono, midi); // prepared for two channels
    EXPECT_EQ (processor.engine.numChannels, 2);
    // Latency is read after the block because the first block is what sets it.
    const auto delay = processor.getLatencySamples();
    for (int i = delay; i < mono.getNumSamples(); ++i)
        ASSERT_NEAR (mono.getSample (0, i), input.getSample (0, i - delay), 2e-6f) << i;
}
