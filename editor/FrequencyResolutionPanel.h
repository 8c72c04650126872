#pragma once

#include "editor/VeskGUIComponent.h"

// Caption and the frequency-resolution combo box in the right-hand column.
class FrequencyResolutionPanel : public VeskGUIComponent
{
public:
    FrequencyResolutionPanel() = default;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Rectangle<int> captionArea;

    // Set by the editor; owned by the parameter record.
    juce::Component* resolutionBox = nullptr;
};
