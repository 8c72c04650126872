#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built bundle through the framework's VST3 hosting, as a host does.
namespace vesktest
{
juce::File bundleFile();
// The module's binary inside the bundle, for this platform.
juce::File moduleFile();
juce::PluginDescription describePlugin();
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double sampleRate = 44100.0, int blockSize = 512);
} // namespace vesktest
