#include "OpenEditor.h"
#include "PixelCheck.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
juce::String shownTitle (harness::OpenEditor& open) { return open.editor->infoPanel.titleLabel.getText(); }
juce::String shownText (harness::OpenEditor& open) { return open.editor->infoPanel.descriptionLabel.getText(); }

int hoveredCount (harness::OpenEditor& open)
{
    int n = 0;
    for (auto& record : open.processor.info)
        n += record.hovered ? 1 : 0;
    return n;
}

// A point on the control itself, not on one of its children: a slider's body
// above its text box, the combo box's arrow beside its label.
juce::Point<int> bodyPoint (juce::Component& c, ParameterKind kind)
{
    if (kind == ParameterKind::choice)
        return { c.getWidth() - 8, c.getHeight() / 2 };
    if (kind == ParameterKind::continuous)
        return { c.getWidth() / 2, (c.getHeight() - 20) / 2 };
    return c.getLocalBounds().getCentre();
}

void moveToMargin (harness::OpenEditor& open) { open.moveTo (*open.editor, { 5, 5 }); }

// Pixels of the area that differ between two pictures of the editor.
int differing (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace

TEST (HoverHelp, EnteringShowsNameAndHelpAndLeavingClears)
{
    harness::OpenEditor open;
    VESK_REQUIRE_DISPLAY (open);
    EXPECT_EQ (shownTitle (open), "");
    EXPECT_EQ (shownText (open), "");

    const int indices[] = { ParamIndex::dynamicthresh, ParamIndex::spreadwidth, ParamIndex::bias,
                            ParamIndex::quantization, ParamIndex::mdctsize, ParamIndex::sticktoggle, ParamIndex::ratio };

    for (bool straightFromTheLast : { false, true })
    {
        for (int index : indices)
        {
            auto& record = open.processor.info[index];
            if (! straightFromTheLast)
                moveToMargin (open);
            open.moveTo (*record.component, bodyPoint (*record.component, record.kind));

            EXPECT_EQ (shownTitle (open), juce::String (record.name)) << index;
            EXPECT_EQ (shownText (open), juce::String::fromUTF8 (record.helpText.c_str())) << index;
            EXPECT_TRUE (record.hovered) << index;
            EXPECT_EQ (hoveredCount (open), 1) << "only the control under the mouse, " << index;
        }
        moveToMargin (open);
        EXPECT_EQ (shownTitle (open), "");
        EXPECT_EQ (shownText (open), "");
        EXPECT_EQ (hoveredCount (open), 0);
    }
}

TEST (HoverHelp, ASlidersOwnTextBoxShowsNothing)
{
    harness::OpenEditor open;
    VESK_REQUIRE_DISPLAY (open);
    auto& record = open.processor.info[ParamIndex::dynamicthresh];
    auto& s = *record.component;
    const juce::Point<int> textBox (s.getWidth() / 2, s.getHeight() - 8);
    ASSERT_NE (s.getComponentAt (textBox), &s) << "the text box is a child of the slider";

    moveToMargin (open);
    open.moveTo (s, textBox);
    EXPECT_EQ (shownTitle (open), "");
    EXPECT_FALSE (record.hovered);

    open.moveTo (s, bodyPoint (s, record.kind));
    EXPECT_EQ (shownTitle (open), "Dynamic threshold");
    open.moveTo (s, textBox);
    EXPECT_EQ (shownTitle (open), "");
    EXPECT_FALSE (record.hovered);
}

TEST (HoverHelp, ComboBoxKeepsItsHelpOnItsLabel)
{
    harness::OpenEditor open;
    VESK_REQUIRE_DISPLAY (open);
    auto& record = open.processor.info[ParamIndex::mdctsize];
    auto& b = *record.component;
    const juce::Point<int> label (15, b.getHeight() / 2);
    ASSERT_NE (b.getComponentAt (label), &b) << "the label is a child of the box";

    moveToMargin (open);
    open.moveTo (b, bodyPoint (b, record.kind));
    open.moveTo (b, label);
    EXPECT_EQ (shownTitle (open), "Frequency resolution");
    EXPECT_TRUE (record.hovered);

    // Leaving from the label matches no control: the help stays until the box
    // itself is entered and left again.
    moveToMargin (open);
    EXPECT_TRUE (record.hovered);
    open.moveTo (b, bodyPoint (b, record.kind));
    moveToMargin (open);
    EXPECT_FALSE (record.hovered);
    EXPECT_EQ (shownTitle (open), "");
}

TEST (HoverHelp, TitlePanelShowsTitleAndCredit)
{
    harness::OpenEditor open;
    VESK_REQUIRE_DISPLAY (open);
    moveToMargin (open);
    open.moveToCentre (open.editor->titlePanel);

    EXPECT_EQ (shownTitle (open), "Vesk v1.0.0");
    const auto credit = shownText (open);
    EXPECT_TRUE (credit.isNotEmpty());
    EXPECT_FALSE (credit.containsAnyOf ("\r\n")) << "one line";
    EXPECT_EQ (hoveredCount (open), 0);

    moveToMargin (open);
    EXPECT_EQ (shownTitle (open), "");
    EXPECT_EQ (shownText (open), "");
}

// Closing the window with the mouse over a control: the control saw no exit.
// The next window, opened with the mouse elsewhere, must not draw that
// control hovered (the Bias slider's tick marks, the bias curve highlighted in
// the graph) before the mouse is over it.
TEST (HoverHelp, NothingIsHoveredWhenAnEditorClosesOrOpens)
{
    harness::OpenEditor open;
    VESK_REQUIRE_DISPLAY (open);
    // A block through the engine, so that the graph has a bias curve to show.
    open.processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    open.processor.processBlock (buffer, midi);

    auto& record = open.processor.info[ParamIndex::bias];
    const auto margin = open.editor->localPointToGlobal (juce::Point<int> (5, 5));
    open.moveTo (*record.component, bodyPoint (*record.component, record.kind));
    ASSERT_TRUE (record.hovered);
    open.close();
    EXPECT_EQ (hoveredCount (open), 0) << "after closing";

    xpointer::moveTo (margin.x, margin.y);
    harness::pump (40);
    open.open();
    VESK_REQUIRE_DISPLAY (open);
    EXPECT_EQ (hoveredCount (open), 0) << "after opening";

    harness::pump (100); // the graph's next frame
    const auto atOpening = pixels::snapshot (*open.editor);
    open.moveTo (*record.component, bodyPoint (*record.component, record.kind));
    harness::pump (100);
    const auto hovered = pixels::snapshot (*open.editor);
    moveToMargin (open);
    harness::pump (100);
    const auto left = pixels::snapshot (*open.editor);

    const struct { const char* name; juce::Component& area; } areas[] = {
        { "the bias panel", open.editor->middlePanel }, { "the graph", open.editor->frequencyGraph } };
    for (const auto& a : areas)
    {
        const auto bounds = a.area.getBoundsInParent();
        EXPECT_GT (differing (hovered, left, bounds), 0) << "hovering shows in " << a.name;
        EXPECT_EQ (differing (atOpening, left, bounds), 0) << "drawn hovered at opening in " << a.name;
    }
}
