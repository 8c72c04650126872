#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Common base of the editor's panels: shared fonts, the bevel colours of the
// look-and-feel, a text colour, and the double bevel every panel paints first.
class VeskGUIComponent : public juce::Component
{
public:
    VeskGUIComponent();
    ~VeskGUIComponent() override;

    // Two bands of `bevel` pixels over the local bounds, sunken or raised.
    void drawBevel (juce::Graphics& g, bool raised) const;

    juce::Font mainFont;
    juce::Font boldFont;
    juce::Font textFont;
    juce::Font titleFont;
    juce::Font headingFont;
    juce::Font subheadingFont;
    juce::Font smallFont;

    juce::Colour face;
    juce::Colour light;
    juce::Colour midLight;
    juce::Colour shadow;
    juce::Colour darkShadow;
    juce::Colour textColour;

    // The bevel's face; set by each panel's resized() and laid out in.
    juce::Rectangle<int> inner;
    int bevel;

protected:
    // Sets `inner` to the local bounds less two bevel widths on every side.
    void updateInner();

    // Layout and drawing helpers shared by the panels.
    static juce::Rectangle<int> lessTop (juce::Rectangle<int> r, int rows);
    static void place (juce::Component* control, juce::Rectangle<int> bounds);
    static void lineAtBottom (juce::Graphics& g, juce::Rectangle<int> r);
    static void lineAtRight (juce::Graphics& g, juce::Rectangle<int> r);
    static void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                           juce::Justification justification);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskGUIComponent)
};
