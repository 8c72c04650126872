#pragma once

#include "processor/VeskAudioProcessor.h"

class VeskAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    VeskAudioProcessorEditor (VeskAudioProcessor& processor, ParameterInfo* controls);
    ~VeskAudioProcessorEditor() override;
    void paint (juce::Graphics&) override;

private:
    ParameterInfo* controls;
};
