/*
 * Paints the title panel: a raised bevel, then a dark-to-light blue horizontal gradient across the
 * bevel's face, with the product name in white at its left.
 */
#include "editor/TitlePanel.h"

void TitlePanel::paint (juce::Graphics& g)
{
    drawBevel (g, true);

    const int b = bevel;
    // The same face rectangle updateInner gives, clamped to zero on tiny panels.
    const juce::Rectangle<int> faceArea { 2 * b, 2 * b, juce::jmax (0, getWidth() - 4 * b),
                                          juce::jmax (0, getHeight() - 4 * b) };

    g.setGradientFill (juce::ColourGradient (juce::Colours::darkblue, (float) faceArea.getX(), 0.0f,
                                             juce::Colours::lightblue, (float) faceArea.getRight(), 0.0f, false));
    g.fillRect (faceArea);

    g.setColour (juce::Colours::white);
    g.setFont (titleFont);
    drawLabel (g, "Vesk", faceArea, juce::Justification::centredLeft);
}
