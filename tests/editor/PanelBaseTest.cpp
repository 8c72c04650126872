/*
 * Checks the bevel that VeskGUIComponent draws and the fonts and colours a LeftPanel takes from
 * VeskLookAndFeel. The bevel tests paint a component whose only drawing is drawBevel, take its
 * pixels through the pixels helpers, and compare them region by region with the component's own
 * colour members. Small sizes are rendered inside a 10-pixel margin of one fill colour, so any ink
 * outside the component shows up in a pixel count. The last test compares a panel's fonts,
 * colours, bevel width and inner rectangle with those of a look-and-feel made in the test.
 */
#include "PixelCheck.h"

#include "editor/LeftPanel.h"
#include "editor/VeskGUIComponent.h"
#include "editor/VeskLookAndFeel.h"

namespace
{
// Paints nothing but the bevel, so every pixel of its snapshots comes from drawBevel; raised picks
// which of the two colour schemes is drawn.
struct BevelOnly : VeskGUIComponent
{
    bool raised = false;
    void paint (juce::Graphics& g) override { drawBevel (g, raised); }
};
} // namespace

TEST (PanelBase, BevelOfA250By80PanelBandByBand)
{
    BevelOnly panel;
    panel.setSize (250, 80);

    // Inclusive columns and rows; the later band of a pair wins where two touch.
    struct Band { int x0, x1, y0, y1; juce::Colour sunken, raised; };
    // Sunken puts darkShadow then shadow on the top and left, and light then midLight on the
    // bottom and right; raised swaps each pair. The two 2-pixel rings leave the face at columns 4
    // to 245 and rows 4 to 75.
    const Band bands[] = {
        { 248, 249, 0, 79, panel.light, panel.darkShadow },
        { 0, 249, 78, 79, panel.light, panel.darkShadow },
        { 0, 1, 0, 77, panel.darkShadow, panel.light },
        { 0, 247, 0, 1, panel.darkShadow, panel.light },
        { 246, 247, 2, 77, panel.midLight, panel.shadow },
        { 2, 247, 76, 77, panel.midLight, panel.shadow },
        { 2, 3, 2, 75, panel.shadow, panel.midLight },
        { 2, 245, 2, 3, panel.shadow, panel.midLight },
        { 4, 245, 4, 75, panel.face, panel.face },
    };

    for (const bool raised : { false, true })
    {
        panel.raised = raised;
        const auto image = pixels::snapshot (panel);
        for (const auto& b : bands)
            EXPECT_TRUE (pixels::regionIs (image, b.x0, b.x1, b.y0, b.y1, raised ? b.raised : b.sunken))
                << (raised ? "raised" : "sunken");
    }
}

// Components narrower or lower than four bevels: the later fills shrink to
// nothing and nothing lands outside the component.
TEST (PanelBase, SmallComponentsDrawOnlyInsideTheirBounds)
{
    // Columns of the middle row, sunken: D darkShadow, M midLight, S shadow, L light, F face.
    const std::pair<int, const char*> widths[] = {
        { 0, "" }, { 1, "L" }, { 2, "LL" }, { 3, "DLL" }, { 4, "DDLL" }, { 6, "DDMMLL" }, { 7, "DDSMMLL" },
        { 8, "DDSSMMLL" }, { 9, "DDSSFMMLL" },
    };
    // The counts below treat every pixel not of this colour as drawn by the panel, so they rely on
    // no bevel colour being this one.
    const juce::Colour outside (0xffff00ff);

    for (const auto& [width, pattern] : widths)
    {
        BevelOnly panel;
        panel.setSize (width, 40);
        const auto image = pixels::render (width + 20, 60, outside, [&] (juce::Graphics& g)
        {
            // A 10-pixel margin on every side of the component catches any pixel drawn outside its
            // bounds.
            g.setOrigin (10, 10);
            panel.paintEntireComponent (g, false);
        });

        // Equal counts over the whole image and over the component's rectangle mean every pixel of
        // the component is painted and none outside it; at width 7 both counts are 280.
        EXPECT_EQ (pixels::countOther (image, image.getBounds(), outside), width * 40) << "width " << width;
        EXPECT_EQ (pixels::countOther (image, { 10, 10, width, 40 }, outside), width * 40) << "width " << width;
        for (int column = 0; column < width; ++column)
        {
            const auto colourOf = [&panel] (char key)
            {
                switch (key)
                {
                    case 'D': return panel.darkShadow;
                    case 'M': return panel.midLight;
                    case 'S': return panel.shadow;
                    case 'L': return panel.light;
                    default:  return panel.face;
                }
            };
            // Image row 30 is the component's row 20, the middle of its 40 rows. At width 3 the
            // pattern DLL puts light on column 1, so the right band covers the left one where they
            // overlap.
            EXPECT_EQ (image.getPixelAt (10 + column, 30), colourOf (pattern[column]))
                << "width " << width << " column " << column;
        }
    }

    // Too low as well as too narrow.
    BevelOnly tiny;
    tiny.setSize (3, 3);
    const auto image = pixels::render (23, 23, outside, [&] (juce::Graphics& g)
    {
        g.setOrigin (10, 10);
        tiny.paintEntireComponent (g, false);
    });
    // In the 3 x 3 component all 9 pixels are painted, the top-left one is darkShadow, and column
    // 2 is light in all three rows.
    EXPECT_EQ (pixels::countOther (image, image.getBounds(), outside), 9);
    EXPECT_TRUE (pixels::regionIs (image, 10, 10, 10, 10, tiny.darkShadow));
    EXPECT_TRUE (pixels::regionIs (image, 12, 12, 10, 12, tiny.light));
}

TEST (PanelBase, FontsAndColoursComeFromTheLookAndFeel)
{
    VeskLookAndFeel lf;
    LeftPanel a, b;

    EXPECT_EQ (a.mainFont.getHeight(), 14.0f);
    EXPECT_EQ (a.boldFont.getHeight(), 14.0f);
    EXPECT_EQ (a.textFont.getHeight(), 14.0f);
    EXPECT_EQ (a.titleFont.getHeight(), 60.0f);
    EXPECT_EQ (a.headingFont.getHeight(), 21.0f);
    EXPECT_EQ (a.subheadingFont.getHeight(), 17.0f);
    EXPECT_EQ (a.smallFont.getHeight(), 14.0f);
    EXPECT_EQ (a.mainFont.getHorizontalScale(), 1.0f);

    // The fonts outlive the temporary look-and-feel they were made from.
    const std::pair<const juce::Font*, juce::Typeface::Ptr> faces[] = {
        { &a.mainFont, lf.typefaceMain }, { &a.boldFont, lf.typefaceBold }, { &a.textFont, lf.typefaceText },
        { &a.titleFont, lf.typefaceMain }, { &a.headingFont, lf.typefaceMain },
        { &a.subheadingFont, lf.typefaceMain }, { &a.smallFont, lf.typefaceMain },
    };
    for (const auto& [font, typeface] : faces)
    {
        EXPECT_EQ (font->getTypefacePtr()->getName(), typeface->getName());
        EXPECT_EQ (font->getTypefacePtr()->getStyle(), typeface->getStyle());
        // A non-trivial width for a nine-letter word shows each font still measures glyphs.
        EXPECT_GT (font->getStringWidthFloat ("Threshold"), 20.0f);
    }

    // Two panels made separately end up with equal fonts in every slot.
    EXPECT_TRUE (a.mainFont == b.mainFont && a.boldFont == b.boldFont && a.textFont == b.textFont
                 && a.titleFont == b.titleFont && a.headingFont == b.headingFont
                 && a.subheadingFont == b.subheadingFont && a.smallFont == b.smallFont);

    const juce::Colour mine[] = { a.face, a.light, a.midLight, a.shadow, a.darkShadow };
    const juce::Colour theirs[] = { lf.face, lf.light, lf.midLight, lf.shadow, lf.darkShadow };
    // Both arrays list face, light, midLight, shadow and darkShadow in the same order.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (mine[i], theirs[i]) << "bevel colour " << i;
    EXPECT_EQ (a.textColour, juce::Colour (0xff000000));
    EXPECT_EQ (a.bevel, 2);

    // inner is the face: empty until the first layout, clamped for small panels.
    EXPECT_EQ (a.inner, juce::Rectangle<int>());
    a.setSize (250, 390);
    // The face is inset 4 on each side: 250 - 8 = 242 wide and 390 - 8 = 382 high.
    EXPECT_EQ (a.inner, juce::Rectangle<int> (4, 4, 242, 382));
    a.setSize (5, 9);
    // 5 - 8 would give a width of -3, clamped to 0, while 9 - 8 leaves 1 row.
    EXPECT_EQ (a.inner, juce::Rectangle<int> (4, 4, 0, 1));
}
