#include "processor/VeskAudioProcessor.h"

#include "editor/VeskAudioProcessorEditor.h"

#include <cstdlib>
#include <ctime>

VeskAudioProcessor::VeskAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // One generator for the whole process: every new instance seeds it again.
    std::srand ((unsigned) std::time (nullptr));
    buildParameters();
}

VeskAudioProcessor::~VeskAudioProcessor() = default;

bool VeskAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return out == layouts.getMainInputChannelSet();
}

juce::AudioProcessorEditor* VeskAudioProcessor::createEditor()
{
    return new VeskAudioProcessorEditor (*this, &info[0]);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeskAudioProcessor();
}
