#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The component state exactly as a host stores it in its project, read and
// written through the VST3 component interface of a hosted instance.
namespace vesktest
{
juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin);
bool setComponentState (juce::AudioPluginInstance& plugin, const void* data, size_t size);
} // namespace vesktest
