#pragma once

#include "editor/VeskGUIComponent.h"

// The product name on a blue gradient, in a raised bevel.
class TitlePanel : public VeskGUIComponent
{
public:
    TitlePanel() = default;

    void paint (juce::Graphics&) override;
};
