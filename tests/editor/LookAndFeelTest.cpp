/*
 * Tests the look-and-feel's fonts, colours and slider drawing. Fonts are checked against faces
 * rebuilt from the same embedded bytes, and colours against fixed ARGB values. Sliders are drawn
 * through pixels::render onto a plain background and read back pixel by pixel. The SliderDrawing
 * fixture puts a slider into record 0 of a processor and points the look-and-feel's controls at
 * that record. setState then sets the hover and activity flags that each drawing is expected to
 * reflect, so it must be called before each render.
 */
#include "PixelCheck.h"

#include "BinaryData.h"
#include "editor/VeskLookAndFeel.h"
#include "processor/VeskAudioProcessor.h"

#include <cmath>

namespace
{
// Every pixel the drawing leaves untouched reads as this colour: it is the '.' of the row patterns
// and the outside of the rotary rim.
const juce::Colour background (0xffc0f0c0);

// Looks like the editor's setup: the look-and-feel reads the processor's
// records, and record 0 holds the slider under test.
struct SliderDrawing : ::testing::Test
{
    // Owns the records. Record 0's component is replaced in SetUp, so whatever the constructor put
    // there does not reach the tests.
    VeskAudioProcessor processor;
    VeskLookAndFeel lf;
    // Points into the unique_ptr held by record 0, so it is valid only while the processor lives
    // and only after SetUp has run.
    juce::Slider* slider = nullptr;
    juce::Slider stranger; // in no record

    // gtest calls this before each TEST_F body. A fresh slider per test keeps hover or activity
    // from one test out of the next.
    void SetUp() override
    {
        processor.info[0].component = std::make_unique<juce::Slider>();
        slider = static_cast<juce::Slider*> (processor.info[0].component.get());
        // The look-and-feel is given the address of record 0 itself. The test expects a slider
        // drawn by the look-and-feel to pick up that record's flags.
        lf.controls = &processor.info[0];
    }

    // The flags are written straight into the record rather than produced by mouse events, so a
    // drawing reflects whatever was set last.
    void setState (bool hovered, bool active)
    {
        processor.info[0].hovered = hovered;
        processor.info[0].active = active;
    }
};
} // namespace

TEST (LookAndFeel, EmbeddedTypefacesLoadWithTheirFamilyAndStyle)
{
    VeskLookAndFeel lf;
    // ASSERT rather than EXPECT, because the lines below dereference these pointers and would
    // crash on null.
    ASSERT_NE (lf.typefaceMain, nullptr);
    ASSERT_NE (lf.typefaceBold, nullptr);
    ASSERT_NE (lf.typefaceText, nullptr);

    // One matrix family in two weights, and a separate running-text face.
    EXPECT_EQ (lf.typefaceMain->getName(), lf.typefaceBold->getName());
    EXPECT_NE (lf.typefaceMain->getName(), lf.typefaceText->getName());
    EXPECT_TRUE (lf.typefaceBold->getStyle().containsIgnoreCase ("Bold")) << lf.typefaceBold->getStyle();
    EXPECT_FALSE (lf.typefaceMain->getStyle().containsIgnoreCase ("Bold")) << lf.typefaceMain->getStyle();
    EXPECT_EQ (lf.typefaceText->getStyle(), "Regular");

    // Each one is the embedded face, not a system fallback: its name is the
    // one FreeType reads from the embedded bytes, and it has outlines.
    const std::pair<juce::Typeface::Ptr, std::pair<const char*, int>> faces[] = {
        { lf.typefaceMain, { BinaryData::bedsteadsemicondensed_otf, BinaryData::bedsteadsemicondensed_otfSize } },
        { lf.typefaceBold, { BinaryData::bedsteadboldsemicondensed_otf, BinaryData::bedsteadboldsemicondensed_otfSize } },
        { lf.typefaceText, { BinaryData::GontserratRegular_ttf, BinaryData::GontserratRegular_ttfSize } },
    };
    // Building a face again from the same bytes must give the same name and style. A face that
    // differs, or that carries the default sans-serif name, came from somewhere other than the
    // embedded data.
    for (const auto& [typeface, data] : faces)
    {
        const auto again = juce::Typeface::createSystemTypefaceFor (data.first, (size_t) data.second);
        EXPECT_EQ (typeface->getName(), again->getName());
        EXPECT_EQ (typeface->getStyle(), again->getStyle());
        EXPECT_NE (typeface->getName(), juce::Font::getDefaultSansSerifFontName());

        juce::Path outline;
        juce::GlyphArrangement glyphs;
        // A face without outlines gives a path whose bounds have no width. Eight characters at 20
        // px tall must span more than 40 px.
        glyphs.addLineOfText (juce::Font (typeface).withHeight (20.0f), "Vesk 0.5", 0.0f, 0.0f);
        glyphs.createPath (outline);
        EXPECT_GT (outline.getBounds().getWidth(), 40.0f) << typeface->getName();
    }

    // The unused fourth face is embedded too, bold and of the same family.
    const auto extended = juce::Typeface::createSystemTypefaceFor (BinaryData::bedsteadboldextended_otf,
                                                                   (size_t) BinaryData::bedsteadboldextended_otfSize);
    // Only the family and the bold style are checked here; the look-and-feel holds no field for
    // this face.
    EXPECT_EQ (extended->getName(), lf.typefaceMain->getName());
    EXPECT_TRUE (extended->getStyle().containsIgnoreCase ("Bold")) << extended->getStyle();
}

TEST (LookAndFeel, WidgetColoursAndBevelColours)
{
    VeskLookAndFeel lf;
    EXPECT_EQ (lf.face, juce::Colour (0xffd4d0c8));
    EXPECT_EQ (lf.light, juce::Colour (0xffececec));
    EXPECT_EQ (lf.midLight, juce::Colour (0xffdfdfdf));
    EXPECT_EQ (lf.shadow, juce::Colour (0xff808080));
    EXPECT_EQ (lf.darkShadow, juce::Colour (0xff0a0a0a));
    EXPECT_EQ (lf.controls, nullptr);
    // 3.1415927f is the float nearest to pi, so an exact comparison holds only if the value is
    // stored as that float.
    EXPECT_EQ (lf.pi, 3.1415927f);

    // Pairs each colour id with its exact ARGB value. The slider text box's outline and background
    // are the face colour with alpha 0, so they draw nothing.
    const std::pair<int, juce::uint32> colours[] = {
        { juce::ResizableWindow::backgroundColourId, 0xffb3b2a8 },
        { juce::ComboBox::backgroundColourId, 0xffdfdfdf },
        { juce::ComboBox::textColourId, 0xff0a0a0a },
        { juce::ComboBox::outlineColourId, 0xff808080 },
        { juce::ComboBox::focusedOutlineColourId, 0xff0a0a0a },
        { juce::ComboBox::arrowColourId, 0xff808080 },
        { juce::PopupMenu::backgroundColourId, 0xffdfdfdf },
        { juce::PopupMenu::textColourId, 0xff808080 },
        { juce::PopupMenu::headerTextColourId, 0xff0a0a0a },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffececec },
        { juce::PopupMenu::highlightedTextColourId, 0xff0a0a0a },
        { juce::Slider::textBoxTextColourId, 0xff808080 },
        { juce::Slider::textBoxOutlineColourId, 0x00d4d0c8 },
        { juce::Slider::textBoxHighlightColourId, 0xff0a0a0a },
        { juce::Slider::textBoxBackgroundColourId, 0x00d4d0c8 },
        { juce::Label::textWhenEditingColourId, 0xff0a0a0a },
        { juce::CaretComponent::caretColourId, 0xff2e2edb },
    };
    // The id is printed in hex so that a failure can be matched to its constant.
    for (const auto& [id, argb] : colours)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb) << "colour id 0x" << juce::String::toHexString (id);

    // Everything else keeps the framework's dark scheme.
    EXPECT_EQ (lf.findColour (juce::TextButton::buttonColourId),
               juce::LookAndFeel_V4().findColour (juce::TextButton::buttonColourId));
}

// A vertical slider at x 0, y 10, 40 wide (centre column 20) with the thumb
// at 57.9, drawn for every combination of height, hover, activity and record.
TEST_F (SliderDrawing, VerticalGrooveThumbAndTicksRowByRow)
{
    struct Case { int height; bool hovered, active, inRecord; };
    const Case cases[] = {
        { 95, false, true, true }, { 95, true, true, true }, { 95, true, false, true }, { 95, false, false, true },
        { 100, false, true, true }, { 100, true, true, true }, { 100, true, false, true },
        { 100, true, true, false },
    };
    // For height 95 the tick offsets are floor(9.5 k). For example, k = 1 gives 9 and k = 3 gives
    // floor(28.5) = 28. Height 100 uses exactly 10 k instead.
    const int tickRows95[] = { 0, 9, 19, 28, 38, 47, 57, 66, 76, 85, 95 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "height " << c.height << (c.hovered ? " hovered" : "")
                                         << (c.active ? " active" : " greyed") << (c.inRecord ? "" : " no record"));
        setState (c.hovered, c.active);
        auto& target = c.inRecord ? *slider : stranger;
        // The slider area starts 10 rows down, so a tick offset of 0 falls on image row 10.
        const int y = 10, h = c.height;
        const auto image = pixels::render (40, 130, background, [&] (juce::Graphics& g)
        {
            // With a position of 57.9 the thumb covers rows 52 to 61, as the patterns below spell
            // out.
            lf.drawLinearSlider (g, 0, y, 40, h, 57.9f, 0.0f, 0.0f, juce::Slider::LinearVertical, target);
        });

        // Without a record a slider counts as neither hovered nor active.
        const bool live = c.inRecord && c.active;
        const bool ticks = c.inRecord && c.hovered;
        // Maps pattern letters to colours. L, D and F fall back to the greyed colours when the
        // slider is not live. M and S stay the same in every state. Any other letter means
        // background.
        const auto colourOf = [&] (char key)
        {
            switch (key)
            {
                case 'L': return live ? lf.light : lf.midLight;
                case 'D': return live ? lf.darkShadow : lf.shadow;
                case 'F': return live ? lf.face : lf.midLight;
                case 'M': return lf.midLight;
                case 'S': return lf.shadow;
                default: return background;
            }
        };

        // Checks all 11 ticks, k from 0 to 10, against the given row.
        const auto isTickRow = [&] (int row)
        {
            for (int k = 0; k <= 10; ++k)
                if (row == y + (h == 95 ? tickRows95[k] : 10 * k))
                    return true;
            return false;
        };

        // The groove spans 6 rows above and below the area: rows 4 to h + 15.
        const int grooveTop = y - 6, grooveBottom = y + h + 5;
        for (int row = 0; row < 130; ++row)
        {
            // Each row begins as 40 background columns. The patches below overwrite it in order,
            // so a later patch wins where two overlap.
            juce::String expected = juce::String::repeatedString (".", 40);
            // Splices the pattern in at the given column, keeping the string at 40 characters.
            auto put = [&expected] (int column, const char* pattern)
            {
                expected = expected.substring (0, column) + pattern
                           + expected.substring (column + (int) strlen (pattern));
            };

            // Tick marks sit two columns wide on each side of the groove, at columns 10 to 11 and
            // 28 to 29.
            if (ticks && isTickRow (row))
            {
                put (10, "SS");
                put (28, "SS");
            }
            // The groove spans columns 16 to 23. For h = 95, rows 4 to 5 are the shadowed top,
            // rows 107 to 108 the lower mid band, and rows 109 to 110 the light bottom. Rows 6 to
            // 106 are the body.
            if (row >= grooveTop && row <= grooveBottom)
            {
                if (row < grooveTop + 2)          put (16, "SSSSSSLL");
                else if (row > grooveBottom - 2)  put (16, "LLLLLLLL");
                else if (row > grooveBottom - 4)  put (16, "SSMMMMLL");
                else                              put (16, "SSDDMMLL");
            }
            // The thumb covers rows 52 to 61 (57.9 truncates to 57).
            if (row >= 52 && row <= 53)       put (8, "LLLLLLLLLLLLLLLLLLLLLLDD");
            else if (row >= 54 && row <= 57)  put (8, "LLFFFFFFFFFFFFFFFFFFSSDD");
            else if (row >= 58 && row <= 59)  put (8, "LLSSSSSSSSSSSSSSSSSSSSDD");
            else if (row >= 60 && row <= 61)  put (8, "DDDDDDDDDDDDDDDDDDDDDDDD");

            // Stops at the first wrong column, so a broken row gives one failure instead of up to
            // 40.
            for (int column = 0; column < 40; ++column)
            {
                const auto want = colourOf ((char) expected[column]);
                if (image.getPixelAt (column, row) != want)
                {
                    ADD_FAILURE() << "row " << row << " column " << column << ": "
                                  << image.getPixelAt (column, row).toDisplayString (true) << ", expected "
                                  << want.toDisplayString (true) << " (row pattern " << expected << ")";
                    break;
                }
            }
        }
    }
}

// A horizontal slider is the vertical one mirrored about the diagonal.
TEST_F (SliderDrawing, HorizontalIsTheTransposedVertical)
{
    // Only active states are compared. The greyed colours are left to the row-by-row test.
    for (const bool hovered : { false, true })
    {
        setState (hovered, true);
        // Drawn in a 40 by 130 area at y 10, with height 95. The horizontal call swaps every
        // coordinate and size, so both drawings should be exact transposes.
        const auto vertical = pixels::render (40, 130, background, [&] (juce::Graphics& g)
        {
            lf.drawLinearSlider (g, 0, 10, 40, 95, 57.9f, 0.0f, 0.0f, juce::Slider::LinearVertical, *slider);
        });
        const auto horizontal = pixels::render (130, 40, background, [&] (juce::Graphics& g)
        {
            lf.drawLinearSlider (g, 10, 0, 95, 40, 57.9f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, *slider);
        });

        int differing = 0;
        // Pixel (b, a) of the vertical image is compared with pixel (a, b) of the horizontal one
        // across the whole 130 by 40 area.
        for (int a = 0; a < 130; ++a)
            for (int b = 0; b < 40; ++b)
                differing += vertical.getPixelAt (b, a) != horizontal.getPixelAt (a, b) ? 1 : 0;
        EXPECT_EQ (differing, 0) << (hovered ? "hovered" : "not hovered");
    }
}

// Hovered and active are set so that not even ticks or the hover rim should appear for these
// styles.
TEST_F (SliderDrawing, OtherLinearStylesDrawNothing)
{
    setState (true, true);
    for (const auto style : { juce::Slider::LinearBar, juce::Slider::LinearBarVertical, juce::Slider::TwoValueVertical,
                              juce::Slider::ThreeValueHorizontal })
    {
        const auto image = pixels::render (40, 130, background, [&] (juce::Graphics& g)
        {
            lf.drawLinearSlider (g, 0, 10, 40, 100, 57.9f, 0.0f, 0.0f, style, *slider);
        });
        // Any pixel other than background counts as drawing.
        EXPECT_EQ (pixels::countOther (image, image.getBounds(), background), 0) << "style " << (int) style;
    }
}

namespace
{
// A drawing size, and the radius in pixels that the checks below expect the knob's rim to end at.
struct Knob
{
    int width, height;
    float R;
    float cx() const { return 0.5f * (float) width; }
    float cy() const { return 0.5f * (float) height; }
};

// Pixel under the point at `radius` from the centre, `degrees` clockwise from up.
juce::Point<int> at (const Knob& k, float radius, float degrees)
{
    // Angles run clockwise from straight up, so y is subtracted. For the 80x60 knob, a radius of
    // 14.4 at 0 degrees gives pixel (40, floor(30 - 14.4)) = (40, 15).
    const float a = juce::degreesToRadians (degrees);
    return { (int) std::floor (k.cx() + radius * std::sin (a)), (int) std::floor (k.cy() - radius * std::cos (a)) };
}

// The mean of the three channels on a 0 to 1 scale, since 765 is 3 × 255. Alpha is ignored.
float brightness (juce::Colour c) { return ((float) c.getRed() + (float) c.getGreen() + (float) c.getBlue()) / 765.0f; }

// One knob wider than it is tall and one taller than it is wide.
const Knob knobs[] = { { 80, 60, 24.0f }, { 82, 100, 32.8f } };
} // namespace

TEST_F (SliderDrawing, RotaryPointerFollowsThePosition)
{
    const juce::Colour pointerColour (0xff2d2d46);
    // The sweep runs from 1.2π to 2.8π. Position 0 gives 216 degrees, 0.5 gives 2π, which is 0
    // degrees, and 1 gives 504 degrees, which is 144 degrees once reduced.
    const float start = 1.2f * lf.pi, end = 2.8f * lf.pi;
    const std::pair<float, float> positions[] = { { 0.0f, 216.0f }, { 0.5f, 0.0f }, { 1.0f, 144.0f } };

    for (const auto& k : knobs)
        for (const auto& entry : positions)
            for (const bool active : { true, false })
            {
                const auto position = entry.first, degrees = entry.second;
                SCOPED_TRACE (testing::Message() << k.width << "x" << k.height << " position " << position
                                                 << (active ? " active" : " greyed"));
                setState (false, active);
                const auto image = pixels::render (k.width, k.height, background, [&] (juce::Graphics& g)
                {
                    lf.drawRotarySlider (g, 0, 0, k.width, k.height, position, start, end, *slider);
                });
                const auto knobColour = active ? juce::Colours::white : lf.midLight;
                const auto pointer = active ? pointerColour : lf.shadow;

                // Along its own direction the pointer covers whole pixels; the
                // directions of the other two positions show the bare disc.
                for (const auto& other : positions)
                {
                    // A start far above any colour distance, so the first of the 9 neighbouring
                    // pixels always replaces it.
                    int best = 1 << 20;
                    // Probes at 0.6 R, where the pointer should lie well inside the rim. The 3x3
                    // neighbourhood allows for rounding in at().
                    const auto p = at (k, 0.6f * k.R, other.second);
                    for (int dx = -1; dx <= 1; ++dx)
                        for (int dy = -1; dy <= 1; ++dy)
                            best = std::min (best, pixels::distance (image.getPixelAt (p.x + dx, p.y + dy), pointer));
                    if (other.second == degrees)
                        EXPECT_LE (best, 8) << "no pointer at " << degrees << " degrees";
                    else
                        EXPECT_TRUE (pixels::regionIs (image, p.x - 1, p.x + 1, p.y - 1, p.y + 1, knobColour))
                            << "at " << other.second << " degrees";
                }
            }
}

TEST_F (SliderDrawing, RotaryRimWhileHoveredOutlineWhileActive)
{
    const float start = 1.2f * lf.pi, end = 2.8f * lf.pi;

    for (const auto& k : knobs)
        for (const bool hovered : { false, true })
            for (const bool active : { true, false })
            {
                SCOPED_TRACE (testing::Message() << k.width << "x" << k.height << (hovered ? " hovered" : "")
                                                 << (active ? " active" : " greyed"));
                setState (hovered, active);
                const auto image = pixels::render (k.width, k.height, background, [&] (juce::Graphics& g)
                {
                    lf.drawRotarySlider (g, 0, 0, k.width, k.height, 0.5f, start, end, *slider);
                });
                const auto knobColour = active ? juce::Colours::white : lf.midLight;
                // Passes only if the pixel is strictly closer to the expected colour than to each
                // of the other candidates, which tolerates antialiasing without naming exact
                // values.
                const auto check = [&] (float radius, float degrees, juce::Colour expected)
                {
                    std::vector<juce::Colour> others;
                    for (auto c : { juce::Colours::white, lf.midLight, lf.shadow, background, juce::Colours::black })
                        if (c != expected)
                            others.push_back (c);
                    const auto p = at (k, radius, degrees);
                    const auto pixel = image.getPixelAt (p.x, p.y);
                    for (auto o : others)
                        EXPECT_LT (pixels::distance (pixel, expected), pixels::distance (pixel, o))
                            << radius << " at " << degrees << " degrees: " << pixel.toDisplayString (true);
                };

                // The rim between R - 2 and R: knob colour upper left, shadow
                // lower right, midLight bands at 36 and 216 degrees.
                const float rim = k.R - 1.0f;
                check (rim, 300.0f, knobColour);
                check (rim, 36.0f, hovered ? lf.midLight : knobColour);
                check (rim, 120.0f, hovered ? lf.shadow : knobColour);
                check (rim, 216.0f, hovered ? lf.midLight : knobColour);
                // R - 3 is inside the rim, where hovering changes nothing, and R + 1.5 is outside
                // the knob.
                check (k.R - 3.0f, 120.0f, knobColour);
                check (k.R + 1.5f, 120.0f, background);

                // The outline stays at R: along the upper left the darkest
                // pixel across the edge is half black only while active.
                for (const float degrees : { 270.0f, 300.0f, 330.0f })
                {
                    float darkest = 1.0f;
                    // 13 samples from R - 1.5 to R + 1.5 cross the outline. The darkest one must
                    // fall below 0.65 while active and stay above 0.8 when greyed.
                    for (float t = k.R - 1.5f; t <= k.R + 1.5f; t += 0.25f)
                    {
                        const auto p = at (k, t, degrees);
                        darkest = std::min (darkest, brightness (image.getPixelAt (p.x, p.y)));
                    }
                    if (active)
                        EXPECT_LT (darkest, 0.65f) << "no outline at " << degrees;
                    else
                        EXPECT_GT (darkest, 0.8f) << "outline at " << degrees;
                }
            }
}
