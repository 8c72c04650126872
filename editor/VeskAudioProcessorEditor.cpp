#include "editor/VeskAudioProcessorEditor.h"

VeskAudioProcessorEditor::VeskAudioProcessorEditor (VeskAudioProcessor& p, ParameterInfo* c)
    : juce::AudioProcessorEditor (p), controls (c)
{
    setSize (760, 500);
}

VeskAudioProcessorEditor::~VeskAudioProcessorEditor() = default;

void VeskAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffb3b2a8));
}
