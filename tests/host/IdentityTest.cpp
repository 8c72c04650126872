/*
 * Checks the plug-in's identity as a host's VST3 scan of the built bundle reports it, a stereo-in,
 * stereo-out effect, and that a hosted instance exposes fourteen parameters.
 */
#include "PluginHost.h"

#include <gtest/gtest.h>

TEST (Identity, DescriptionAsAHostScansIt)
{
    const auto d = vesktest::describePlugin();
    EXPECT_EQ (d.name, "Vesk");
    EXPECT_EQ (d.manufacturerName, "Brindlecourt");
    EXPECT_EQ (d.version, "1.0.1");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (Identity, LoadsWithFourteenParameters)
{
    auto plugin = vesktest::loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getParameters().size(), 14);
}
