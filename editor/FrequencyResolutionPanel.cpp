/*
 * Lays out and paints the frequency-resolution panel: a caption on the left of the inner area and
 * the resolution combo box in a column of at most 110 pixels on its right, inset by 5.
 */
#include "editor/FrequencyResolutionPanel.h"

void FrequencyResolutionPanel::resized()
{
    updateInner();
    const int X = inner.getX(), Y = inner.getY(), W = inner.getWidth(), H = inner.getHeight();

    // At inner width 300 the caption gets 190 and the box column starts 190 in; at width 80 the
    // caption is 0 wide and the box takes all 80.
    captionArea = { X, Y, juce::jmax (0, W - 110), H };
    const juce::Rectangle<int> boxArea { X + juce::jmax (0, W - 110), Y, juce::jmin (W, 110), H };

    place (resolutionBox, { boxArea.getX() + 5, boxArea.getY() + 5, juce::jmax (0, boxArea.getWidth() - 10),
                            juce::jmax (0, boxArea.getHeight() - 10) });
}

void FrequencyResolutionPanel::paint (juce::Graphics& g)
{
    drawBevel (g, false);
    g.setColour (textColour);
    g.setFont (subheadingFont);
    drawLabel (g, "Frequency Resolution", captionArea, juce::Justification::centred);
}
