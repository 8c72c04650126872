/*
 * Reads and writes a hosted instance's raw VST3 component state, the bytes a host keeps in its
 * project, rather than the framework's wrapped state. componentOf finds the component through an
 * extensions visitor, and both calls pass the bytes through an SDK memory stream.
 */
#include "PluginState.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

using namespace Steinberg;

namespace vesktest
{
namespace
{
// The loaded module's component, as the framework's hosting exposes it.
Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            component = static_cast<Vst::IComponent*> (client.getIComponentPtr());
        }
        Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions (visitor);
    return visitor.component;
}
} // namespace

juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
{
    auto* component = componentOf (plugin);
    MemoryStream stream;
    // A missing component or a refused getState yields an empty block.
    if (component == nullptr || component->getState (&stream) != kResultOk)
        return {};
    return { stream.getData(), (size_t) stream.getSize() };
}

bool setComponentState (juce::AudioPluginInstance& plugin, const void* data, size_t size)
{
    auto* component = componentOf (plugin);
    MemoryStream stream (const_cast<void*> (data), (TSize) size);
    // True only when a component exists and accepted the bytes.
    return component != nullptr && component->setState (&stream) == kResultOk;
}
} // namespace vesktest
