#include "PluginState.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

using namespace Steinberg;

namespace vesktest
{
juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
{
    auto* component = static_cast<Vst::IComponent*> (plugin.getPlatformSpecificData());
    MemoryStream stream;
    if (component == nullptr || component->getState (&stream) != kResultOk)
        return {};
    return { stream.getData(), (size_t) stream.getSize() };
}

bool setComponentState (juce::AudioPluginInstance& plugin, const void* data, size_t size)
{
    auto* component = static_cast<Vst::IComponent*> (plugin.getPlatformSpecificData());
    MemoryStream stream (const_cast<void*> (data), (TSize) size);
    return component != nullptr && component->setState (&stream) == kResultOk;
}
} // namespace vesktest
