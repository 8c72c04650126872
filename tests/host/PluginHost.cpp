#include "PluginHost.h"

#include <gtest/gtest.h>

namespace vesktest
{
juce::File bundleFile()
{
    return juce::File (VESK_BUNDLE_PATH);
}

juce::PluginDescription describePlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundleFile().getFullPathName());
    if (found.isEmpty())
        return {};
    return *found[0];
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describePlugin(), sampleRate, blockSize, error);
    EXPECT_TRUE (instance != nullptr) << error;
    return instance;
}
} // namespace vesktest
