#pragma once

#include "editor/VeskGUIComponent.h"

#include <string>

// Shows the name and help text of the control under the mouse.
class InfoPanel : public VeskGUIComponent
{
public:
    InfoPanel();
    ~InfoPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Both texts are UTF-8.
    void setText (const std::string& title, const std::string& text);
    void clear();

    juce::Font titleLabelFont;
    juce::Font descriptionFont;
    juce::Label titleLabel;
    juce::Label descriptionLabel;
};
