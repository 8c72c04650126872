/*
 * Lays out the threshold section: a title strip, then a dynamic area and a static column
 * columnWidth wide on the right, each under a header; below the headers sit a column of three knob
 * cells, the dynamic slider, and the static slider over a square Curve knob. paint draws headings
 * and divider lines on the rectangles resized stores, so it depends on resized having run. Widths
 * and heights are clamped at zero, so a panel too small for its columns gets empty areas, not
 * negative ones.
 */
#include "editor/LeftPanel.h"

LeftPanel::LeftPanel()
    : titleHeight (40), headerHeight (50), captionHeight (20), columnWidth (80)
{
}

void LeftPanel::resized()
{
    updateInner();
    const int X = inner.getX(), Y = inner.getY(), W = inner.getWidth(), H = inner.getHeight();
    const int top = titleHeight + headerHeight;

    titleArea = { X, Y, W, titleHeight };
    // With W 300 and columnWidth 80, the dynamic area is 220 wide and the static column starts at
    // X + 220, 80 wide.
    dynamicArea = { X, Y + titleHeight, juce::jmax (0, W - columnWidth), juce::jmax (0, H - titleHeight) };
    const juce::Rectangle<int> staticArea { X + juce::jmax (0, W - columnWidth), Y + titleHeight,
                                            juce::jmin (W, columnWidth), juce::jmax (0, H - titleHeight) };
    dynamicHeader = dynamicArea.withHeight (headerHeight);
    staticHeader = staticArea.withHeight (headerHeight);

    // The knob column gives up two columns: with W 300 it is 140 wide, with the dynamic slider's
    // column to its right.
    knobColumn = { X, Y + top, juce::jmax (0, W - 2 * columnWidth), juce::jmax (0, H - top) };
    // Integer third: with 301 rows below the headers each cell is 100 high and the last row is
    // left under the third cell.
    const int q = knobColumn.getHeight() / 3;
    for (int i = 0; i < 3; ++i)
        knobCells[i] = { X, Y + top + i * q, knobColumn.getWidth(), q };

    // The static column ends in a square for the Curve knob.
    const int s = juce::jmin (W, columnWidth);
    const int below = juce::jmax (0, H - top);
    // The slider takes the height below the headers less the square: with 400 rows and s 80 it is
    // 320 high and the Curve square starts 320 down; when fewer than s rows remain, the slider is
    // empty and the square takes them all.
    const juce::Rectangle<int> staticSliderArea { staticArea.getX(), Y + top, s, juce::jmax (0, below - s) };
    const juce::Rectangle<int> curveArea { staticArea.getX(), Y + top + staticSliderArea.getHeight(), s,
                                           juce::jmin (below, s) };
    // The dynamic slider gets the static slider's height so the two sliders' tops and bottoms line
    // up.
    const juce::Rectangle<int> dynamicSliderArea { X + juce::jmax (0, W - 2 * columnWidth), Y + top,
                                                   juce::jmin (juce::jmax (0, W - columnWidth), columnWidth),
                                                   staticSliderArea.getHeight() };

    const auto lessTopAndBottom = [] (juce::Rectangle<int> r)
    {
        return juce::Rectangle<int> { r.getX(), r.getY() + 10, r.getWidth(), juce::jmax (0, r.getHeight() - 20) };
    };

    place (smoothnessKnob, lessTop (knobCells[0], captionHeight));
    place (speedKnob, lessTop (knobCells[1], captionHeight));
    place (ratioKnob, lessTop (knobCells[2], captionHeight));
    place (dynamicThresholdSlider, lessTopAndBottom (dynamicSliderArea));
    place (staticThresholdSlider, lessTopAndBottom (staticSliderArea));
    place (curveKnob, curveArea);
}

void LeftPanel::paint (juce::Graphics& g)
{
    drawBevel (g, false);
    g.setColour (textColour);
    g.setFont (headingFont);
    drawLabel (g, "Threshold", titleArea, juce::Justification::centred);

    lineAtBottom (g, titleArea);
    lineAtRight (g, dynamicArea);
    lineAtBottom (g, dynamicHeader);
    lineAtBottom (g, staticHeader);

    g.setFont (subheadingFont);
    drawLabel (g, "Dynamic", dynamicHeader, juce::Justification::centred);
    drawLabel (g, "Static", staticHeader, juce::Justification::centred);

    lineAtRight (g, knobColumn);
    lineAtBottom (g, knobCells[0]);
    lineAtBottom (g, knobCells[1]);

    g.setFont (smallFont);
    // Each caption fills the captionHeight strip at the top of its cell; the knob itself was
    // placed in the cell below that strip.
    drawLabel (g, "Smoothness", knobCells[0].withHeight (captionHeight), juce::Justification::centredBottom);
    drawLabel (g, "Speed", knobCells[1].withHeight (captionHeight), juce::Justification::centredBottom);
    drawLabel (g, "Ratio", knobCells[2].withHeight (captionHeight), juce::Justification::centredBottom);
}
