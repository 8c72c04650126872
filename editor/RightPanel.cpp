/*
 * Stacks the quantization area and the mix area, both 125 high, with the stick area between them,
 * then places the knobs and the stick toggle inside them; paint draws the headings and divider
 * lines on the same rectangles. The stick area gets whatever height is left, zero when the panel
 * is shorter than the two fixed areas together.
 */
#include "editor/RightPanel.h"

RightPanel::RightPanel()
    : quantizationHeight (125), mixHeight (125)
{
}

void RightPanel::resized()
{
    updateInner();
    const int X = inner.getX(), Y = inner.getY(), W = inner.getWidth(), H = inner.getHeight();

    quantizationArea = { X, Y, W, quantizationHeight };
    stickArea = { X, Y + quantizationHeight, W, juce::jmax (0, juce::jmax (0, H - quantizationHeight) - mixHeight) };
    // The mix area is measured up from the bottom edge rather than down from the stick area.
    const juce::Rectangle<int> mixArea { X, Y + H - mixHeight, W, mixHeight };
    stickHeader = stickArea.withHeight (25);
    mixHeader = mixArea.withHeight (25);

    // With an odd width the two halves share their middle column.
    const auto body = lessTop (stickArea, 25);
    // With W 201, W / 2 is 100: both halves are 101 wide, and the length half starts at X + 100.
    probabilityArea = { X, body.getY(), W - W / 2, body.getHeight() };
    lengthArea = { X + W / 2, body.getY(), W - W / 2, body.getHeight() };

    place (quantizationKnob, lessTop (quantizationArea, 25));
    place (stickProbabilityKnob, lessTop (probabilityArea, 15));
    place (stickLengthKnob, lessTop (lengthArea, 15));
    place (mixKnob, lessTop (mixArea, mixHeader.getHeight()));
    // A 20 by 20 toggle, centred across the width, its bottom 10 pixels above the stick body's
    // bottom.
    place (stickToggle, { X + (W - 20) / 2, body.getBottom() - 30, 20, 20 });
}

void RightPanel::paint (juce::Graphics& g)
{
    drawBevel (g, false);
    g.setColour (textColour);
    g.setFont (subheadingFont);

    lineAtBottom (g, quantizationArea);
    lineAtBottom (g, stickArea);

    // The heading is placed in a 20-pixel strip 5 pixels below the top, not over the whole
    // quantization area.
    drawLabel (g, "Quantization", { inner.getX(), inner.getY() + 5, inner.getWidth(), 20 },
               juce::Justification::centredBottom);
    drawLabel (g, "Mix", mixHeader, juce::Justification::centredBottom);
    drawLabel (g, "Stick", stickHeader, juce::Justification::centredBottom);

    g.setFont (smallFont);
    drawLabel (g, "Prob", probabilityArea.withHeight (15), juce::Justification::centredBottom);
    drawLabel (g, "Length", lengthArea.withHeight (15), juce::Justification::centredBottom);
}
