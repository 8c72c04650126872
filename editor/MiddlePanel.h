#pragma once

#include "editor/VeskGUIComponent.h"

// Bias section: one horizontal slider under its heading.
class MiddlePanel : public VeskGUIComponent
{
public:
    MiddlePanel() = default;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Rectangle<int> titleArea;

    // Set by the editor; owned by the parameter record.
    juce::Component* biasSlider = nullptr;
};
