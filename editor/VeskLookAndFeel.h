#pragma once

#include "processor/ParameterInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's visual vocabulary: the five bevel colours, the embedded
// typefaces, the framework widgets' colours and the drawing of sliders.
// Other editor parts construct instances of their own just to read the
// colours and typefaces (the graph and the stick toggle keep theirs, since
// making one builds its typefaces).
class VeskLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VeskLookAndFeel();
    ~VeskLookAndFeel() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

    juce::Colour face;
    juce::Colour light;
    juce::Colour midLight;
    juce::Colour shadow;
    juce::Colour darkShadow;

    juce::Typeface::Ptr typefaceMain;
    juce::Typeface::Ptr typefaceBold;
    juce::Typeface::Ptr typefaceText;

    // First of the processor's thirteen records; set by the editor. The
    // slider drawing finds a slider's active and hovered flags there.
    ParameterInfo* controls = nullptr;

    float pi;

private:
    // The record whose control is this slider, or null.
    const ParameterInfo* findRecord (const juce::Slider&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskLookAndFeel)
};
