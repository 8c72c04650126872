#include "PluginHost.h"

#include <gtest/gtest.h>

namespace vesktest
{
juce::File bundleFile()
{
    return juce::File (VESK_BUNDLE_PATH);
}

juce::File moduleFile()
{
#if JUCE_WINDOWS
    return bundleFile().getChildFile ("Contents/x86_64-win/Vesk.vst3");
#else
    return bundleFile().getChildFile ("Contents/x86_64-linux/Vesk.so");
#endif
}

juce::PluginDescription describePlugin()
{
    // What a host's scan finds: the framework's hosting takes the bundle on
    // Linux and the DLL inside it on Windows.
#if JUCE_WINDOWS
    const auto scanned = moduleFile();
#else
    const auto scanned = bundleFile();
#endif
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, scanned.getFullPathName());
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
