/*
 * A toggle button that polls the engine's shared flags every 60 ms and repaints only when the
 * stuck-or-frozen state flips. paintButton draws a face in one of four colours, a centred 10-pixel
 * square while off and lit, and a raised frame.
 */
#include "editor/StickBlinker.h"

#include "editor/VeskLookAndFeel.h"

StickBlinker::StickBlinker()
{
    setClickingTogglesState (true);
    startTimer (60);
}

StickBlinker::~StickBlinker()
{
    stopTimer();
}

void StickBlinker::timerCallback()
{
    // Until the editor hands over the flags, there is nothing to poll and lit keeps its value.
    if (displayData == nullptr)
        return;

    // Relaxed loads are enough: only these two flags are read, and nothing else is read on the
    // strength of them.
    const bool engineHolds = displayData->stuckShown.load (std::memory_order_relaxed)
                          || displayData->frozen.load (std::memory_order_relaxed);
    if (engineHolds == lit)
        return;

    lit = engineHolds;
    repaint();
}

void StickBlinker::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Made once: making one builds its typefaces too.
    if (lookAndFeel == nullptr)
        lookAndFeel = std::make_unique<VeskLookAndFeel>();
    const VeskLookAndFeel& colours = *lookAndFeel;
    const int w = getWidth();
    const int h = getHeight();
    const bool on = getToggleState();

    // Pressed wins over on, and on wins over hovered.
    g.setColour (down ? colours.darkShadow : on ? colours.shadow : highlighted ? colours.light : colours.face);
    g.fillRect (0, 0, w, h);

    // While on, the face already has the shadow colour, so the square would not show.
    if (! on && lit)
    {
        g.setColour (colours.shadow);
        g.fillRect ((w - 10) / 2, (h - 10) / 2, 10, 10);
    }

    g.setColour (colours.darkShadow);
    g.drawRect (0, 0, w, h, 2);

    // Light strips over the frame's top and left edges: the button looks raised.
    g.setColour (colours.light);
    // jmax keeps the strip sizes at zero or more on a button smaller than 2 pixels.
    g.drawRect (0, 0, juce::jmax (w - 2, 0), 2, 1);
    g.drawRect (0, 0, 2, juce::jmax (h - 2, 0), 1);
}
