#pragma once

#include "editor/VeskGUIComponent.h"

// Threshold section: the two threshold sliders, the Smoothness, Speed and
// Ratio knobs in a column on the left and the Curve knob under the static slider.
class LeftPanel : public VeskGUIComponent
{
public:
    LeftPanel();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Rectangle<int> titleArea;
    juce::Rectangle<int> dynamicArea;
    juce::Rectangle<int> dynamicHeader;
    juce::Rectangle<int> staticHeader;
    juce::Rectangle<int> knobColumn;
    juce::Rectangle<int> knobCells[3];

    int titleHeight;
    int headerHeight;
    int captionHeight;
    int columnWidth;

    // Set by the editor; owned by the parameter records.
    juce::Component* smoothnessKnob = nullptr;
    juce::Component* speedKnob = nullptr;
    juce::Component* ratioKnob = nullptr;
    juce::Component* dynamicThresholdSlider = nullptr;
    juce::Component* staticThresholdSlider = nullptr;
    juce::Component* curveKnob = nullptr;
};
