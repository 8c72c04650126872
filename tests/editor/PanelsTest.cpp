#include "PixelCheck.h"

#include "editor/FrequencyResolutionPanel.h"
#include "editor/InfoPanel.h"
#include "editor/LeftPanel.h"
#include "editor/MiddlePanel.h"
#include "editor/RightPanel.h"
#include "editor/TitlePanel.h"
#include "editor/VeskAudioProcessorEditor.h"
#include "processor/VeskAudioProcessor.h"

#include <memory>

using Rect = juce::Rectangle<int>;

namespace
{
// Stand-ins for the editor's controls where only their bounds matter.
struct Dummies
{
    juce::Component c[6];
};

// Bounding box of the pixels in `area` that are not `colour`, the panel's face.
Rect inkBounds (const juce::Image& image, Rect area, juce::Colour colour)
{
    Rect ink;
    bool any = false;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != colour)
            {
                ink = any ? ink.getUnion ({ x, y, 1, 1 }) : Rect (x, y, 1, 1);
                any = true;
            }
    return ink;
}

// Text drawn centred across `area`: some ink, and its middle within 2 pixels of the area's.
void expectCentredText (const juce::Image& image, Rect area, juce::Colour face, const char* what)
{
    const auto ink = inkBounds (image, area, face);
    ASSERT_FALSE (ink.isEmpty()) << what;
    EXPECT_NEAR (ink.getX() + ink.getRight(), area.getX() + area.getRight(), 4) << what << " " << ink.toString();
}

void expectBottomText (const juce::Image& image, Rect area, juce::Colour face, int emptyTopRows, const char* what)
{
    expectCentredText (image, area, face, what);
    const auto ink = inkBounds (image, area, face);
    EXPECT_GE (ink.getY(), area.getY() + emptyTopRows) << what << " " << ink.toString();
}
} // namespace

TEST (Panels, LeftPanelLayout)
{
    struct Case
    {
        int w, h;
        Rect title, dynamic, dynamicHeader, staticHeader, column, cells[3];
        Rect smoothness, speed, ratio, dynamicSlider, staticSlider, curve;
    };
    const Case cases[] = {
        { 250, 390, { 4, 4, 242, 40 }, { 4, 44, 162, 342 }, { 4, 44, 162, 50 }, { 166, 44, 80, 50 },
          { 4, 94, 82, 292 }, { { 4, 94, 82, 97 }, { 4, 191, 82, 97 }, { 4, 288, 82, 97 } },
          { 4, 114, 82, 77 }, { 4, 211, 82, 77 }, { 4, 308, 82, 77 }, { 86, 104, 80, 192 }, { 166, 104, 80, 192 },
          { 166, 306, 80, 80 } },
        // Too narrow for the knob column and too low for the static slider.
        { 150, 150, { 4, 4, 142, 40 }, { 4, 44, 62, 102 }, { 4, 44, 62, 50 }, { 66, 44, 80, 50 },
          { 4, 94, 0, 52 }, { { 4, 94, 0, 17 }, { 4, 111, 0, 17 }, { 4, 128, 0, 17 } },
          { 4, 114, 0, 0 }, { 4, 131, 0, 0 }, { 4, 148, 0, 0 }, { 4, 104, 62, 0 }, { 66, 104, 80, 0 },
          { 66, 94, 80, 52 } },
        // Narrower than one column.
        { 60, 100, { 4, 4, 52, 40 }, { 4, 44, 0, 52 }, { 4, 44, 0, 50 }, { 4, 44, 52, 50 },
          { 4, 94, 0, 2 }, { { 4, 94, 0, 0 }, { 4, 94, 0, 0 }, { 4, 94, 0, 0 } },
          { 4, 114, 0, 0 }, { 4, 114, 0, 0 }, { 4, 114, 0, 0 }, { 4, 104, 0, 0 }, { 4, 104, 52, 0 },
          { 4, 94, 52, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.w << " x " << c.h);
        Dummies d;
        LeftPanel p;
        p.smoothnessKnob = &d.c[0];
        p.speedKnob = &d.c[1];
        p.ratioKnob = &d.c[2];
        p.dynamicThresholdSlider = &d.c[3];
        p.staticThresholdSlider = &d.c[4];
        p.curveKnob = &d.c[5];
        p.setSize (c.w, c.h);

        EXPECT_EQ (p.titleArea, c.title);
        EXPECT_EQ (p.dynamicArea, c.dynamic);
        EXPECT_EQ (p.dynamicHeader, c.dynamicHeader);
        EXPECT_EQ (p.staticHeader, c.staticHeader);
        EXPECT_EQ (p.knobColumn, c.column);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (p.knobCells[i], c.cells[i]) << "cell " << i;
        EXPECT_EQ (d.c[0].getBounds(), c.smoothness);
        EXPECT_EQ (d.c[1].getBounds(), c.speed);
        EXPECT_EQ (d.c[2].getBounds(), c.ratio);
        EXPECT_EQ (d.c[3].getBounds(), c.dynamicSlider);
        EXPECT_EQ (d.c[4].getBounds(), c.staticSlider);
        EXPECT_EQ (d.c[5].getBounds(), c.curve);
    }
}

TEST (Panels, RightPanelLayout)
{
    struct Case
    {
        int w, h;
        Rect quantization, stick, stickHeader, mixHeader, probability, length;
        Rect quantizationKnob, probabilityKnob, lengthKnob, mixKnob, toggle;
    };
    const Case cases[] = {
        { 160, 390, { 4, 4, 152, 125 }, { 4, 129, 152, 132 }, { 4, 129, 152, 25 }, { 4, 261, 152, 25 },
          { 4, 154, 76, 107 }, { 80, 154, 76, 107 },
          { 4, 29, 152, 100 }, { 4, 169, 76, 92 }, { 80, 169, 76, 92 }, { 4, 286, 152, 100 }, { 70, 231, 20, 20 } },
        // Odd inner width: both halves are 77 wide and share column 80.
        { 161, 390, { 4, 4, 153, 125 }, { 4, 129, 153, 132 }, { 4, 129, 153, 25 }, { 4, 261, 153, 25 },
          { 4, 154, 77, 107 }, { 80, 154, 77, 107 },
          { 4, 29, 153, 100 }, { 4, 169, 77, 92 }, { 80, 169, 77, 92 }, { 4, 286, 153, 100 }, { 70, 231, 20, 20 } },
        // No room for the stick section: the mix section overlaps the quantization one.
        { 160, 200, { 4, 4, 152, 125 }, { 4, 129, 152, 0 }, { 4, 129, 152, 25 }, { 4, 71, 152, 25 },
          { 4, 154, 76, 0 }, { 80, 154, 76, 0 },
          { 4, 29, 152, 100 }, { 4, 169, 76, 0 }, { 80, 169, 76, 0 }, { 4, 96, 152, 100 }, { 70, 124, 20, 20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.w << " x " << c.h);
        Dummies d;
        RightPanel p;
        p.quantizationKnob = &d.c[0];
        p.stickProbabilityKnob = &d.c[1];
        p.stickLengthKnob = &d.c[2];
        p.mixKnob = &d.c[3];
        p.stickToggle = &d.c[4];
        p.setSize (c.w, c.h);

        EXPECT_EQ (p.quantizationArea, c.quantization);
        EXPECT_EQ (p.stickArea, c.stick);
        EXPECT_EQ (p.stickHeader, c.stickHeader);
        EXPECT_EQ (p.mixHeader, c.mixHeader);
        EXPECT_EQ (p.probabilityArea, c.probability);
        EXPECT_EQ (p.lengthArea, c.length);
        EXPECT_EQ (d.c[0].getBounds(), c.quantizationKnob);
        EXPECT_EQ (d.c[1].getBounds(), c.probabilityKnob);
        EXPECT_EQ (d.c[2].getBounds(), c.lengthKnob);
        EXPECT_EQ (d.c[3].getBounds(), c.mixKnob);
        EXPECT_EQ (d.c[4].getBounds(), c.toggle);
    }
}

TEST (Panels, MiddleResolutionAndInfoLayouts)
{
    struct Case { int w, h; Rect title, bias; Rect caption, box; Rect titleLabel, description; };
    const Case cases[] = {
        // The editor's sizes: middle 310 x 80, resolution 310 x 50, info 480 x 80.
        { 0, 0, { 4, 4, 302, 40 }, { 14, 34, 282, 42 }, { 4, 4, 192, 42 }, { 201, 9, 100, 32 },
          { 4, 9, 472, 20 }, { 4, 29, 472, 47 } },
        // Small: everything clamps at zero.
        { 20, 20, { 4, 4, 12, 40 }, { 14, 34, 0, 0 }, { 4, 4, 0, 12 }, { 9, 9, 2, 2 },
          { 4, 9, 12, 20 }, { 4, 29, 12, 0 } },
    };

    for (const auto& c : cases)
    {
        const bool editorSize = c.w == 0;
        SCOPED_TRACE (editorSize ? "editor sizes" : "20 x 20");
        juce::Component bias, box;

        MiddlePanel middle;
        middle.biasSlider = &bias;
        middle.setSize (editorSize ? 310 : c.w, editorSize ? 80 : c.h);
        EXPECT_EQ (middle.titleArea, c.title);
        EXPECT_EQ (bias.getBounds(), c.bias);

        FrequencyResolutionPanel resolution;
        resolution.resolutionBox = &box;
        resolution.setSize (editorSize ? 310 : c.w, editorSize ? 50 : c.h);
        EXPECT_EQ (resolution.captionArea, c.caption);
        EXPECT_EQ (box.getBounds(), c.box);

        InfoPanel info;
        info.setSize (editorSize ? 480 : c.w, editorSize ? 80 : c.h);
        EXPECT_EQ (info.titleLabel.getBounds(), c.titleLabel);
        EXPECT_EQ (info.descriptionLabel.getBounds(), c.description);
    }

    // The title panel lays nothing out.
    TitlePanel title;
    title.setSize (250, 80);
    EXPECT_EQ (title.inner, Rect());
}

TEST (Panels, LeftPanelSeparatorsAndTexts)
{
    LeftPanel p;
    p.setSize (250, 390);
    const auto image = pixels::snapshot (p);
    const auto black = p.textColour, face = p.face;

    EXPECT_TRUE (pixels::regionIs (image, 4, 245, 44, 44, black));   // under the title
    EXPECT_TRUE (pixels::regionIs (image, 166, 166, 44, 385, black)); // between dynamic and static
    EXPECT_TRUE (pixels::regionIs (image, 4, 245, 94, 94, black));   // under both headers
    EXPECT_TRUE (pixels::regionIs (image, 86, 86, 94, 385, black));   // right of the knob column
    EXPECT_TRUE (pixels::regionIs (image, 4, 85, 191, 191, black));
    EXPECT_TRUE (pixels::regionIs (image, 4, 85, 288, 288, black));
    // None under the third cell, none inside the static column, nothing past the face.
    EXPECT_TRUE (pixels::regionIs (image, 4, 85, 385, 385, face));
    EXPECT_TRUE (pixels::regionIs (image, 167, 245, 95, 385, face));
    EXPECT_TRUE (pixels::regionIs (image, 87, 165, 95, 385, face));
    EXPECT_TRUE (pixels::regionIs (image, 4, 245, 386, 387, p.midLight));

    expectCentredText (image, { 4, 4, 242, 40 }, face, "Threshold");
    expectCentredText (image, { 4, 45, 162, 49 }, face, "Dynamic");
    expectCentredText (image, { 167, 45, 79, 49 }, face, "Static");
    // Captions sit at the bottom of their 20-row strips, leaving the top empty.
    expectBottomText (image, { 4, 95, 82, 19 }, face, 5, "Smoothness");
    expectBottomText (image, { 4, 192, 82, 19 }, face, 5, "Speed");
    expectBottomText (image, { 4, 289, 82, 19 }, face, 5, "Ratio");
    EXPECT_TRUE (pixels::regionIs (image, 4, 85, 114, 190, face));
}

TEST (Panels, RightMiddleAndResolutionPanelTexts)
{
    RightPanel right;
    right.setSize (160, 390);
    auto image = pixels::snapshot (right);
    const auto black = right.textColour, face = right.face;
    EXPECT_TRUE (pixels::regionIs (image, 4, 155, 129, 129, black));
    EXPECT_TRUE (pixels::regionIs (image, 4, 155, 261, 261, black));
    EXPECT_TRUE (pixels::regionIs (image, 4, 155, 4, 8, face)); // the heading starts 5 rows down
    expectCentredText (image, { 4, 9, 152, 20 }, face, "Quantization");
    expectCentredText (image, { 4, 130, 152, 24 }, face, "Stick");
    expectCentredText (image, { 4, 262, 152, 24 }, face, "Mix");
    expectCentredText (image, { 4, 154, 76, 15 }, face, "Prob");
    expectCentredText (image, { 80, 154, 76, 15 }, face, "Length");
    // Nothing inside the stick body below the captions (a descender may reach a row past them).
    EXPECT_TRUE (pixels::regionIs (image, 4, 155, 171, 260, face));

    MiddlePanel middle;
    middle.setSize (310, 80);
    image = pixels::snapshot (middle);
    expectCentredText (image, { 4, 4, 302, 40 }, face, "Bias");
    EXPECT_TRUE (pixels::regionIs (image, 4, 305, 44, 75, face)); // no lines

    // The caption is centred in the width left of the box's column.
    FrequencyResolutionPanel resolution;
    resolution.setSize (310, 50);
    image = pixels::snapshot (resolution);
    expectCentredText (image, { 4, 4, 192, 42 }, face, "Frequency Resolution");
    EXPECT_TRUE (pixels::regionIs (image, 196, 305, 4, 45, face));
}

TEST (Panels, TitleGradientCoversTheFaceOnly)
{
    TitlePanel p;
    p.setSize (250, 80);
    const auto image = pixels::snapshot (p);

    // Raised bevel bands keep their colours.
    EXPECT_TRUE (pixels::regionIs (image, 0, 247, 0, 1, p.light));
    EXPECT_TRUE (pixels::regionIs (image, 248, 249, 0, 79, p.darkShadow));
    EXPECT_TRUE (pixels::regionIs (image, 2, 3, 2, 75, p.midLight));
    EXPECT_TRUE (pixels::regionIs (image, 2, 247, 76, 77, p.shadow));

    // Dark blue at the face's left edge to light blue at its right, alike in
    // every row where the name is not drawn (right of the text).
    EXPECT_LE (pixels::distance (image.getPixelAt (4, 4), juce::Colours::darkblue), 6);
    EXPECT_LE (pixels::distance (image.getPixelAt (245, 75), juce::Colours::lightblue), 6);
    int previousBlue = -1;
    for (int x = 160; x <= 245; ++x)
    {
        EXPECT_TRUE (pixels::regionIs (image, x, x, 4, 75, image.getPixelAt (x, 4)));
        EXPECT_GE ((int) image.getPixelAt (x, 40).getRed(), previousBlue);
        previousBlue = image.getPixelAt (x, 40).getRed();
    }
    const auto middle = image.getPixelAt (125, 4);
    EXPECT_NEAR (middle.getRed(), (0x00 + 0xad) / 2, 3);
    EXPECT_NEAR (middle.getBlue(), (0x8b + 0xe6) / 2, 3);

    // "Vesk" in white from the face's left edge, centred vertically.
    Rect white;
    for (int y = 4; y < 76; ++y)
        for (int x = 4; x < 246; ++x)
            if (image.getPixelAt (x, y) == juce::Colours::white)
                white = white.isEmpty() ? Rect (x, y, 1, 1) : white.getUnion ({ x, y, 1, 1 });
    ASSERT_FALSE (white.isEmpty());
    EXPECT_LE (white.getX(), 12);
    EXPECT_LT (white.getRight(), 160);
    EXPECT_NEAR (white.getY() + white.getBottom(), 80, 12) << white.toString();
}

TEST (Panels, InfoPanelLabels)
{
    InfoPanel p;
    EXPECT_TRUE (p.titleLabel.getText().isEmpty());
    EXPECT_TRUE (p.descriptionLabel.getText().isEmpty());
    EXPECT_EQ (p.getIndexOfChildComponent (&p.titleLabel), 0);
    EXPECT_EQ (p.getIndexOfChildComponent (&p.descriptionLabel), 1);
    EXPECT_TRUE (p.titleLabel.isVisible() && p.descriptionLabel.isVisible());

    EXPECT_EQ (p.titleLabelFont.getHeight(), 20.0f);
    EXPECT_EQ (p.descriptionFont.getHeight(), 15.0f);
    EXPECT_EQ (p.titleLabel.getFont(), p.titleLabelFont);
    EXPECT_EQ (p.descriptionLabel.getFont(), p.descriptionFont);
    EXPECT_EQ (p.titleLabelFont.getTypefacePtr()->getName(), p.boldFont.getTypefacePtr()->getName());
    EXPECT_EQ (p.descriptionFont.getTypefacePtr()->getName(), p.textFont.getTypefacePtr()->getName());
    EXPECT_EQ (p.titleLabel.findColour (juce::Label::textColourId), juce::Colour (0xff000000));
    EXPECT_EQ (p.descriptionLabel.findColour (juce::Label::textColourId), juce::Colour (0xff000000));
    EXPECT_EQ (p.titleLabel.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (p.descriptionLabel.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (p.descriptionLabel.getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ (p.titleLabel.getMinimumHorizontalScale(), juce::Label().getMinimumHorizontalScale());

    // Texts arrive as UTF-8; listeners hear nothing.
    struct Counter : juce::Label::Listener
    {
        int changes = 0;
        void labelTextChanged (juce::Label*) override { ++changes; }
    } counter;
    p.titleLabel.addListener (&counter);
    p.descriptionLabel.addListener (&counter);

    p.setText ("Größe \xe2\x9c\x93", "Smoothness: 0\xc2\xb7" "5 dB");
    EXPECT_EQ (p.titleLabel.getText(), juce::String (juce::CharPointer_UTF8 ("Größe \xe2\x9c\x93")));
    EXPECT_EQ (p.titleLabel.getText().length(), 7);
    EXPECT_EQ (p.descriptionLabel.getText(), juce::String (juce::CharPointer_UTF8 ("Smoothness: 0\xc2\xb7" "5 dB")));

    p.clear();
    EXPECT_TRUE (p.titleLabel.getText().isEmpty());
    EXPECT_TRUE (p.descriptionLabel.getText().isEmpty());

    p.setText ("a", "b");
    p.setText ({}, {});
    EXPECT_TRUE (p.titleLabel.getText().isEmpty());
    EXPECT_TRUE (p.descriptionLabel.getText().isEmpty());
    EXPECT_EQ (counter.changes, 0);
    p.titleLabel.removeListener (&counter);
    p.descriptionLabel.removeListener (&counter);

    // The panel paints its bevel and nothing else.
    p.setSize (480, 80);
    const auto image = pixels::snapshot (p);
    EXPECT_TRUE (pixels::regionIs (image, 4, 475, 4, 75, p.face));
}

// The six panels of a real editor, with its own controls and look-and-feel,
// each written as a PNG for a person to look at.
TEST (Panels, SnapshotsOfTheEditorsPanels)
{
    VeskAudioProcessor processor;
    auto* records = processor.info;
    // Show the states: static threshold and stick probability at their
    // default 0 grey the Curve and Stick length knobs; the hover flags, as the
    // mouse sets them, give ticks on the dynamic slider and a lit rim on the
    // Smoothness knob, with that control's help in the info panel.
    records[ParamIndex::dynamicthresh].hovered = true;
    records[ParamIndex::spreadwidth].hovered = true;
    std::unique_ptr<VeskAudioProcessorEditor> editor (
        dynamic_cast<VeskAudioProcessorEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (records[ParamIndex::curve].active);
    EXPECT_FALSE (records[ParamIndex::lossq].active);
    editor->infoPanel.setText (records[ParamIndex::spreadwidth].name, records[ParamIndex::spreadwidth].helpText);

    const auto control = [records] (int i) { return records[i].component.get(); };
    // The stick toggle lies in front of the stick knobs it overlaps.
    EXPECT_EQ (editor->rightPanel.getComponentAt (75, 240), control (ParamIndex::sticktoggle));
    EXPECT_EQ (control (ParamIndex::bias)->getBounds(), Rect (14, 34, 282, 42));

    const std::pair<juce::Component*, const char*> shots[] = {
        { &editor->titlePanel, "TitlePanel.png" }, { &editor->infoPanel, "InfoPanel.png" },
        { &editor->leftPanel, "LeftPanel.png" }, { &editor->middlePanel, "MiddlePanel.png" },
        { &editor->rightPanel, "RightPanel.png" }, { &editor->frequencyResolutionPanel, "FrequencyResolutionPanel.png" },
    };
    for (const auto& [panel, name] : shots)
    {
        const auto image = panel->createComponentSnapshot (panel->getLocalBounds());
        pixels::save (image, name);
        // Every panel keeps its bevel's outer corners, whatever its children draw.
        EXPECT_EQ (image.getPixelAt (image.getWidth() - 1, image.getHeight() - 1),
                   panel == &editor->titlePanel ? editor->lookAndFeel.darkShadow : editor->lookAndFeel.light)
            << name;
    }
}
