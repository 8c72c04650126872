#pragma once

#include "editor/VeskGUIComponent.h"

// Quantization, stick and mix sections, top to bottom.
class RightPanel : public VeskGUIComponent
{
public:
    RightPanel();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Rectangle<int> quantizationArea;
    juce::Rectangle<int> stickArea;
    juce::Rectangle<int> stickHeader;
    juce::Rectangle<int> mixHeader;
    juce::Rectangle<int> probabilityArea;
    juce::Rectangle<int> lengthArea;

    int quantizationHeight;
    int mixHeight;

    // Set by the editor; owned by the parameter records.
    juce::Component* quantizationKnob = nullptr;
    juce::Component* stickProbabilityKnob = nullptr;
    juce::Component* stickLengthKnob = nullptr;
    juce::Component* mixKnob = nullptr;
    juce::Component* stickToggle = nullptr;
};
