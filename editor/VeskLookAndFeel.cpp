/*
 * Holds the editor's palette and typefaces and draws its linear and rotary sliders. The
 * constructor loads the typefaces from embedded data and sets the colours the stock widgets look
 * up. Each slider drawer finds the parameter record behind the slider through the controls pointer
 * the editor sets, and that record's hovered and active flags pick the colours, the hover marks
 * and the knob size. Bevels are stacked clamped rectangles, and knob rings are filled pie wedges.
 */
#include "editor/VeskLookAndFeel.h"

#include "processor/ParameterTable.h"

#include "BinaryData.h"

namespace
{
// Negative sizes clamp to zero, so a slider too small for a band draws nothing for it.
void fillClamped (juce::Graphics& g, juce::Colour colour, int x, int y, int w, int h)
{
    g.setColour (colour);
    g.fillRect (x, y, juce::jmax (0, w), juce::jmax (0, h));
}

// A closed pie slice from the centre along the arc and back, filled at once.
void fillWedge (juce::Graphics& g, juce::Colour colour, float cx, float cy, float radius,
                float fromAngle, float toAngle)
{
    juce::Path wedge;
    wedge.startNewSubPath (cx, cy);
    // addArc angles run clockwise from 12 o'clock; with startAsNewSubPath false the arc joins the
    // centre point, so closing makes a sector.
    wedge.addArc (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, fromAngle, toAngle, false);
    wedge.closeSubPath();
    g.setColour (colour);
    g.fillPath (wedge);
}
} // namespace

VeskLookAndFeel::VeskLookAndFeel()
    : face (0xffd4d0c8),
      light (0xffececec),
      midLight (0xffdfdfdf),
      shadow (0xff808080),
      darkShadow (0xff0a0a0a),
      typefaceMain (juce::Typeface::createSystemTypefaceFor (BinaryData::bedsteadsemicondensed_otf,
                                                             (size_t) BinaryData::bedsteadsemicondensed_otfSize)),
      typefaceBold (juce::Typeface::createSystemTypefaceFor (BinaryData::bedsteadboldsemicondensed_otf,
                                                             (size_t) BinaryData::bedsteadboldsemicondensed_otfSize)),
      typefaceText (juce::Typeface::createSystemTypefaceFor (BinaryData::GontserratRegular_ttf,
                                                             (size_t) BinaryData::GontserratRegular_ttfSize)),
      pi (3.1415927f)
{
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xffb3b2a8));
    setColour (juce::ComboBox::backgroundColourId, midLight);
    setColour (juce::ComboBox::textColourId, darkShadow);
    setColour (juce::ComboBox::outlineColourId, shadow);
    setColour (juce::ComboBox::focusedOutlineColourId, darkShadow);
    setColour (juce::ComboBox::arrowColourId, shadow);
    setColour (juce::PopupMenu::backgroundColourId, midLight);
    setColour (juce::PopupMenu::textColourId, shadow);
    setColour (juce::PopupMenu::headerTextColourId, darkShadow);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, light);
    setColour (juce::PopupMenu::highlightedTextColourId, darkShadow);
    setColour (juce::Slider::textBoxTextColourId, shadow);
    // Alpha 0 hides the text box's outline and background, so the value sits straight on the
    // panel.
    setColour (juce::Slider::textBoxOutlineColourId, face.withAlpha ((juce::uint8) 0));
    setColour (juce::Slider::textBoxHighlightColourId, darkShadow);
    setColour (juce::Slider::textBoxBackgroundColourId, face.withAlpha ((juce::uint8) 0));
    setColour (juce::Label::textWhenEditingColourId, darkShadow);
    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff2e2edb));
}

VeskLookAndFeel::~VeskLookAndFeel() = default;

const ParameterInfo* VeskLookAndFeel::findRecord (const juce::Slider& slider) const
{
    // A linear scan of every record by control address. Null comes back when the editor has not
    // set controls yet or when the slider belongs to no record, and callers then draw it as
    // neither hovered nor active.
    if (controls == nullptr)
        return nullptr;

    for (int i = 0; i < ParamIndex::numParameters; ++i)
        if (controls[i].component.get() == &slider)
            return &controls[i];

    return nullptr;
}

void VeskLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float, float,
                                        juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const bool vertical = style == juce::Slider::LinearVertical;
    // Any style other than the two plain linear ones returns with nothing painted.
    if (! vertical && style != juce::Slider::LinearHorizontal)
        return;

    const auto* record = findRecord (slider);
    const bool hovered = record != nullptr && record->hovered;
    const bool active = record != nullptr && record->active;

    const auto cFace = active ? face : midLight;
    const auto cLight = active ? light : midLight;
    const auto cDark = active ? darkShadow : shadow;

    // The thumb's centre in pixels along the track, truncated so the rectangles land on whole
    // pixels.
    const int p = (int) sliderPos;
    int gx, gy, gw, gh, tx, ty, tw, th;

    if (vertical)
    {
        const int cx = x + width / 2;
        // The groove is 8 pixels across, centred, and runs 6 pixels past each end of the track, so
        // a thumb at either end still sits on it.
        gx = cx - 4; gy = y - 6; gw = 8; gh = height + 12;
        tx = cx - 12; ty = p - 5; tw = 24; th = 10;

        if (hovered)
        {
            g.setColour (shadow);
            for (int k = 0; k <= 10; ++k)
            {
                // Eleven ticks at tenths of the track: with height 200 they fall 20 rows apart,
                // from y to y + 200.
                const int row = y + (k * height) / 10;
                g.drawHorizontalLine (row, (float) (cx - 10), (float) (cx - 8));
                g.drawHorizontalLine (row, (float) (cx + 8), (float) (cx + 10));
            }
        }
    }
    else
    {
        const int cy = y + height / 2;
        gx = x - 6; gy = cy - 4; gw = width + 12; gh = 8;
        tx = p - 5; ty = cy - 12; tw = 10; th = 24;

        if (hovered)
        {
            g.setColour (shadow);
            for (int k = 0; k <= 10; ++k)
            {
                const int column = x + (k * width) / 10;
                g.drawVerticalLine (column, (float) (cy - 10), (float) (cy - 8));
                g.drawVerticalLine (column, (float) (cy + 8), (float) (cy + 10));
            }
        }
    }

    // Sunken groove.
    fillClamped (g, cLight, gx, gy, gw, gh);
    // Light shows only along the right and bottom edges and shadow along the top and left, so the
    // groove reads as sunken; the thumb below reverses the order to look raised.
    fillClamped (g, shadow, gx, gy, gw - 2, gh - 2);
    fillClamped (g, midLight, gx + 2, gy + 2, gw - 4, gh - 4);
    fillClamped (g, cDark, gx + 2, gy + 2, gw - 6, gh - 6);

    // Raised thumb.
    fillClamped (g, cDark, tx, ty, tw, th);
    fillClamped (g, cLight, tx, ty, tw - 2, th - 2);
    fillClamped (g, shadow, tx + 2, ty + 2, tw - 4, th - 4);
    fillClamped (g, cFace, tx + 2, ty + 2, tw - 6, th - 6);
}

void VeskLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPosProportional, float rotaryStartAngle,
                                        float rotaryEndAngle, juce::Slider& slider)
{
    const auto* record = findRecord (slider);
    const bool hovered = record != nullptr && record->hovered;
    const bool active = record != nullptr && record->active;

    const auto knobColour = active ? juce::Colour (0xffffffff) : midLight;
    const auto pointerColour = active ? juce::Colour (0xff2d2d46) : shadow;

    const float cx = (float) x + 0.5f * (float) width;
    const float cy = (float) y + 0.5f * (float) height;
    // Halves are taken in integers: a 61 by 80 knob gives jmin (30, 40) = 30 and an outer radius
    // of 24.
    const double outer = 0.8 * (double) juce::jmin (width / 2, height / 2);
    const float R = (float) outer;
    // When hovered, the disc shrinks by 2 so the wedges under it show as a 2-pixel ring.
    const float r = (float) (hovered ? outer - 2.0 : outer);

    if (hovered)
    {
        // Each later wedge paints over the earlier ones where they overlap.
        fillWedge (g, knobColour, cx, cy, R, 1.2f * pi, 2.2f * pi);
        fillWedge (g, midLight, cx, cy, R, 0.2f * pi - 0.2f, 1.2f * pi + 0.2f);
        fillWedge (g, shadow, cx, cy, R, 0.2f * pi + 0.2f, 1.2f * pi - 0.2f);
    }

    g.setColour (knobColour);
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    if (active)
    {
        g.setColour (juce::Colour (0xff000000));
        g.drawEllipse (cx - R, cy - R, 2.0f * R, 2.0f * R, 1.0f);
    }

    // Linear in the proportion: start -2.5, end 2.5 and proportion 0.75 give 1.25 radians.
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    juce::Path pointer;
    // A 2-pixel bar from the origin up to radius r, pointing at 12 o'clock before rotation.
    pointer.addRectangle (-1.0f, -r, 2.0f, r);
    // Rotates about the origin first, then moves to the centre; the other order would swing the
    // bar about the component's corner.
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (pointerColour);
    g.fillPath (pointer);
}
