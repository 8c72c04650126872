/*
 * Sets up every panel and gives them drawing helpers. The constructor copies the look-and-feel's
 * palette and typefaces into the panel and derives sized fonts from the main typeface. drawBevel
 * paints nested rectangles whose offsets leave two colour bands, and the static helpers shrink,
 * place, rule and label rectangles for the panels' layout and paint code.
 */
#include "editor/VeskGUIComponent.h"

#include "editor/VeskLookAndFeel.h"

VeskGUIComponent::VeskGUIComponent()
{
    juce::Typeface::Ptr typefaceMain, typefaceBold, typefaceText;

    {
        // Only read; the fonts keep their own references to the typefaces.
        VeskLookAndFeel source;
        typefaceMain = source.typefaceMain;
        typefaceBold = source.typefaceBold;
        typefaceText = source.typefaceText;
        face = source.face;
        light = source.light;
        midLight = source.midLight;
        shadow = source.shadow;
        darkShadow = source.darkShadow;
    }

    mainFont = juce::Font (typefaceMain);
    boldFont = juce::Font (typefaceBold);
    textFont = juce::Font (typefaceText);

    // Each size copies the main font and changes only its height, so all of them share one
    // typeface.
    titleFont = mainFont;
    titleFont.setHeight (60.0f);
    headingFont = mainFont;
    headingFont.setHeight (21.0f);
    subheadingFont = mainFont;
    subheadingFont.setHeight (17.0f);
    smallFont = mainFont;
    smallFont.setHeight (14.0f);

    textColour = juce::Colours::black;
    // Empty until updateInner runs in a panel's resized; bevel 2 makes each band 2 pixels wide.
    inner = {};
    bevel = 2;
}

VeskGUIComponent::~VeskGUIComponent() = default;

void VeskGUIComponent::drawBevel (juce::Graphics& g, bool raised) const
{
    const int w = getWidth();
    const int h = getHeight();
    const int b = bevel;

    const auto fill = [&g] (juce::Colour colour, int x, int y, int width, int height)
    {
        g.setColour (colour);
        // Clamped to zero so a panel smaller than four bevels skips the inner fills instead of
        // passing negative sizes.
        g.fillRect (x, y, juce::jmax (0, width), juce::jmax (0, height));
    };

    // Each fill is smaller than the one before it, leaving the earlier one showing on two sides:
    // with bevel 2 on a raised 100 by 40 panel, dark shadow shows in the right and bottom 2
    // pixels, light in the top and left 2 pixels, then shadow and mid-light form the inner band,
    // and the face fills 92 by 32 from (4, 4). Sunken swaps each pair.
    fill (raised ? darkShadow : light, 0, 0, w, h);
    fill (raised ? light : darkShadow, 0, 0, w - b, h - b);
    fill (raised ? shadow : midLight, b, b, w - 2 * b, h - 2 * b);
    fill (raised ? midLight : shadow, b, b, w - 3 * b, h - 3 * b);
    fill (face, 2 * b, 2 * b, w - 4 * b, h - 4 * b);
}

void VeskGUIComponent::updateInner()
{
    inner = { 2 * bevel, 2 * bevel, juce::jmax (0, getWidth() - 4 * bevel), juce::jmax (0, getHeight() - 4 * bevel) };
}

juce::Rectangle<int> VeskGUIComponent::lessTop (juce::Rectangle<int> r, int rows)
{
    // A 50-high rectangle less 60 rows keeps its x and width with height 0.
    return { r.getX(), r.getY() + rows, r.getWidth(), juce::jmax (0, r.getHeight() - rows) };
}

void VeskGUIComponent::place (juce::Component* control, juce::Rectangle<int> bounds)
{
    // The editor fills every slot before the first layout; an empty slot is skipped.
    if (control != nullptr)
        control->setBounds (bounds);
}

void VeskGUIComponent::lineAtBottom (juce::Graphics& g, juce::Rectangle<int> r)
{
    // The line lies on the first row past the rectangle, at its y plus its height.
    g.drawHorizontalLine (r.getY() + r.getHeight(), (float) r.getX(), (float) (r.getX() + r.getWidth()));
}

void VeskGUIComponent::lineAtRight (juce::Graphics& g, juce::Rectangle<int> r)
{
    g.drawVerticalLine (r.getX() + r.getWidth(), (float) r.getY(), (float) (r.getY() + r.getHeight()));
}

void VeskGUIComponent::drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                  juce::Justification justification)
{
    g.drawText (text, area.toFloat(), justification, true);
}
