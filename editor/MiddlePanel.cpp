/*
 * Lays out and paints the bias section: a 40-pixel heading strip and one slider below, inset 10
 * pixels on each side, its width clamped at zero.
 */
#include "editor/MiddlePanel.h"

void MiddlePanel::resized()
{
    updateInner();
    titleArea = { inner.getX(), inner.getY(), inner.getWidth(), 40 };

    // The slider reaches 10 rows up into the title area.
    const auto sliderArea = lessTop (inner, 30);
    place (biasSlider, { sliderArea.getX() + 10, sliderArea.getY(), juce::jmax (0, sliderArea.getWidth() - 20),
                         sliderArea.getHeight() });
}

void MiddlePanel::paint (juce::Graphics& g)
{
    drawBevel (g, false);
    g.setColour (textColour);
    g.setFont (headingFont);
    drawLabel (g, "Bias", titleArea, juce::Justification::centred);
}
