#pragma once

#include "engine/DisplayHandOver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VeskLookAndFeel;

// The stick toggle: a small toggle button that freezes the sound while it is
// on, and that lights a grey square while the engine is stuck or frozen.
class StickBlinker : public juce::ToggleButton,
                     public juce::Timer
{
public:
    StickBlinker();
    ~StickBlinker() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void timerCallback() override;

    // The engine's flags, set by the editor. Shared ownership: this control
    // lives in its parameter record, outlives the editor and keeps polling
    // every 60 ms; the processor destroys its engine before its records, and
    // may do so on a thread other than this timer's. Holding the hand-over
    // (not the engine) keeps every poll on live memory however the two
    // destructions interleave.
    std::shared_ptr<vesk::DisplayHandOver> displayData;

    // The engine was stuck or frozen at the last poll.
    bool lit = false;

private:
    // Where the colours come from, made at the first paint.
    std::unique_ptr<VeskLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StickBlinker)
};
