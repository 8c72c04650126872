// What a host sees of the loaded instance through the framework's hosting.
#include "PluginHost.h"

#include <gtest/gtest.h>

// The host sees 14 parameters: the plug-in's 13, then the framework's bypass; a limit of 100
// characters keeps every expected name whole.
TEST (HostView, ParametersInOrderThenBypass)
{
    auto plugin = vesktest::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const char* names[] = { "dynamic threshold", "static threshold", "smoothness", "quantization", "speed",
                            "frequency resolution", "stick probability", "stick length", "bias", "curve",
                            "mix", "gate ratio", "Stick toggle", "Bypass" };
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (parameters[i]->getName (100), names[i]) << i;
    // The bypass the host drives is the same object as the last listed parameter.
    EXPECT_EQ (plugin->getBypassParameter(), parameters[13]);
}

TEST (HostView, BusesMidiPrecisionLatencyTail)
{
    auto plugin = vesktest::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_FALSE (plugin->supportsDoublePrecisionProcessing());
    // Zero latency and no tail on a freshly loaded instance before any block has been processed.
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
}

// Only equal mono or stereo pairs are accepted; mismatched pairs and 5.1 are refused.
TEST (HostView, OnlyEqualMonoOrStereoLayouts)
{
    auto plugin = vesktest::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },       { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },    { Set::mono(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    // Each case builds a single input bus and a single output bus, and the message shows both
    // descriptions when a check fails.
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}
