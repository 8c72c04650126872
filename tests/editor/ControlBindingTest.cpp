/*
 * Checks the binding between the editor's controls and the processor's parameters. A user edit
 * must reach the host as a gesture, which HostLog records as a 'b', 's', 'e' triple carrying the
 * parameter's index; an edit equal to the parameter's own value drops the 's'. A value a host sets
 * with setValue must reach the controls only through the editor's timer refresh, and that refresh
 * sends nothing back. Pointer-driven tests move a real pointer through harness::OpenEditor and
 * xpointer and pump messages; the others call timerCallback directly. The last test checks which
 * dependent controls are greyed for given threshold and stick values.
 */
#include "HostLog.h"
#include "OpenEditor.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace
{
// A host moving a parameter: the value reaches the parameter, nothing is sent back.
void automate (VeskAudioProcessor& p, int index, float value)
{
    // Converts from the parameter's own range and uses setValue, not setValueNotifyingHost, so no
    // host notification is made and the change can reach the editor only through its refresh.
    auto* parameter = p.info[index].parameter;
    parameter->setValue (parameter->convertTo0to1 (value));
}

// Reads the parameter back in its own range, the counterpart of automate.
float value (VeskAudioProcessor& p, int index)
{
    auto* parameter = p.info[index].parameter;
    return parameter->convertFrom0to1 (parameter->getValue());
}

// A reference dynamic_cast throws std::bad_cast when the control at that index is of another type,
// so a wrong binding fails the test at once.
juce::Slider& slider (harness::OpenEditor& open, int index) { return dynamic_cast<juce::Slider&> (open.control (index)); }
juce::ComboBox& box (harness::OpenEditor& open) { return dynamic_cast<juce::ComboBox&> (open.control (ParamIndex::mdctsize)); }
juce::Button& toggle (harness::OpenEditor& open) { return dynamic_cast<juce::Button&> (open.control (ParamIndex::sticktoggle)); }
} // namespace

TEST (ControlBinding, SliderDragSendsOneGesturePerValue)
{
    harness::OpenEditor open;
    VESK_REQUIRE_DISPLAY (open);
    auto& s = slider (open, ParamIndex::dynamicthresh);
    HostLog log (open.processor);

    // Starts 20 pixels above the centre; the drag then moves up 12, 24 and 36 pixels from there.
    const auto centre = s.getLocalBounds().getCentre().translated (0, -20);
    open.moveTo (s, centre);
    xpointer::setButton (true);
    harness::pump (30);
    for (int step = 1; step <= 3; ++step)
        open.moveTo (s, centre.translated (0, -12 * step));
    xpointer::setButton (false);
    harness::pump (30);

    // At least two values must have changed, and each one must form a complete triple, so the
    // count is a multiple of 3 and every triple is on dynamicthresh.
    ASSERT_GE (log.events.size(), 6u);
    ASSERT_EQ (log.events.size() % 3, 0u) << log.pattern();
    for (size_t i = 0; i < log.events.size(); i += 3)
    {
        EXPECT_EQ (log.events[i].kind, 'b') << log.pattern();
        EXPECT_EQ (log.events[i + 1].kind, 's') << log.pattern();
        EXPECT_EQ (log.events[i + 2].kind, 'e') << log.pattern();
        for (size_t j = i; j < i + 3; ++j)
            EXPECT_EQ (log.events[j].index, ParamIndex::dynamicthresh);
    }
    // After release, the parameter in its own range must equal what the slider shows.
    EXPECT_FLOAT_EQ (value (open.processor, ParamIndex::dynamicthresh), (float) s.getValue());
}

TEST (ControlBinding, ValueEqualToTheParametersSendsAGestureWithoutAValue)
{
    harness::OpenEditor open;
    ASSERT_NE (open.editor, nullptr);
    auto& s = slider (open, ParamIndex::dynamicthresh);
    HostLog log (open.processor);

    // Differs from the parameter only beyond single precision.
    s.setValue (0.5 + 1e-12, juce::sendNotificationSync);
    // In the pattern, 0 is dynamicthresh's index; the gesture opens and closes but carries no
    // value because the float value equals the parameter's.
    EXPECT_EQ (log.pattern(), "b0 e0");

    // The host moved the parameter since the last refresh; the user types that value.
    automate (open.processor, ParamIndex::dynamicthresh, 0.75f);
    // Clears the log so only the typed value's events are checked. No refresh ran, so the slider
    // still shows its old value, and 0.75 is a change to the slider though not to the parameter.
    log.events.clear();
    s.setValue (0.75, juce::sendNotificationSync);
    EXPECT_EQ (log.pattern(), "b0 e0");
}

TEST (ControlBinding, ChoosingAResolutionSendsItsIndexOverEleven)
{
    harness::OpenEditor open;
    ASSERT_NE (open.editor, nullptr);
    auto& b = box (open);
    // Choice indices are the box's item ids: choice 8 shows as id 8, and choice 0 selects no item.
    ASSERT_EQ (b.getNumItems(), 11);
    EXPECT_EQ (b.getItemText (0), "4");
    EXPECT_EQ (b.getItemText (10), "4096");
    EXPECT_EQ (b.getSelectedId(), 8);

    // The empty first choice, as a saved state without the attribute leaves it.
    automate (open.processor, ParamIndex::mdctsize, 0.0f);
    // Runs the refresh at once instead of waiting for the timer.
    open.editor->timerCallback();
    EXPECT_EQ (b.getSelectedId(), 0);

    HostLog log (open.processor);
    b.setSelectedId (8, juce::sendNotificationSync); // what a pick from the menu does
    // 5 is mdctsize's index in the pattern.
    ASSERT_EQ (log.pattern(), "b5 s5 e5");
    // With 12 choices, the empty one plus the 11 items, choice 8 normalises to 8 / 11, about
    // 0.727.
    EXPECT_FLOAT_EQ (log.events[1].value, 8.0f / 11.0f);
}

TEST (ControlBinding, ToggleClicksSendOneThenZero)
{
    harness::OpenEditor open;
    VESK_REQUIRE_DISPLAY (open);
    HostLog log (open.processor);

    // Where the toggle overlaps the stick knobs: it lies in front of them.
    const juce::Point<int> overlap (75, 240);
    // getComponentAt returns the front-most child at the point, so this shows the toggle lies over
    // the knobs there.
    ASSERT_TRUE (open.editor->rightPanel.getComponentAt (overlap) == &toggle (open));

    open.click (open.editor->rightPanel, overlap);
    // 12 is sticktoggle's index; the first click turns the toggle on and sends 1.
    ASSERT_EQ (log.pattern(), "b12 s12 e12");
    EXPECT_EQ (log.events[1].value, 1.0f);

    log.events.clear();
    open.click (open.editor->rightPanel, overlap);
    ASSERT_EQ (log.pattern(), "b12 s12 e12");
    EXPECT_EQ (log.events[1].value, 0.0f);
}

TEST (ControlBinding, ControlsFollowTheHostWithinTheRefreshAlsoDuringADrag)
{
    harness::OpenEditor open;
    VESK_REQUIRE_DISPLAY (open);
    auto& bias = slider (open, ParamIndex::bias);

    // Hold the bias slider as a user in the middle of a drag.
    open.moveToCentre (bias);
    xpointer::setButton (true);
    harness::pump (30);

    HostLog log (open.processor);
    automate (open.processor, ParamIndex::bias, 1.25f);
    automate (open.processor, ParamIndex::mix, 40.0f);
    automate (open.processor, ParamIndex::mdctsize, 3.0f);
    automate (open.processor, ParamIndex::sticktoggle, 1.0f);
    // 250 ms of messages give the editor's timer time to refresh.
    harness::pump (250);

    EXPECT_DOUBLE_EQ (bias.getValue(), 1.25);
    EXPECT_DOUBLE_EQ (slider (open, ParamIndex::mix).getValue(), 40.0);
    EXPECT_EQ (box (open).getSelectedId(), 3);
    EXPECT_TRUE (toggle (open).getToggleState());
    EXPECT_EQ (log.pattern(), "") << "the refresh tells the host nothing";

    // Releases the button so the pointer is not left pressed for the next test.
    xpointer::setButton (false);
    harness::pump (30);
}

// A host may store a NaN in a continuous parameter: the refresh leaves each
// control at the last number it showed, and the window still draws.
TEST (ControlBinding, ANaNFromTheHostLeavesEveryControlAtItsLastNumber)
{
    harness::OpenEditor open;
    ASSERT_NE (open.editor, nullptr);
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < ParamIndex::numParameters; ++i)
    {
        // Only continuous parameters have sliders; choice and toggle records are skipped.
        if (open.processor.info[i].kind != ParameterKind::continuous)
            continue;
        auto& s = slider (open, i);
        const auto shown = s.getValue();
        // Stores NaN as the normalised value directly, without any range conversion.
        open.processor.info[i].parameter->setValue (notANumber);
        open.editor->timerCallback();
        EXPECT_EQ (s.getValue(), shown) << "record " << i;
    }
    // Renders the whole editor after all the NaNs; an image of the full 760-pixel width shows
    // painting completed.
    const auto picture = open.editor->createComponentSnapshot (open.editor->getLocalBounds());
    EXPECT_EQ (picture.getWidth(), 760);
}

TEST (ControlBinding, DependentControlsGreyWhileWhatTheyShapeIsOff)
{
    // The six controls that can be greyed; byThresholds holds the five of them that depend only on
    // the two thresholds.
    const std::set<int> dependents { ParamIndex::speed, ParamIndex::spreadwidth, ParamIndex::curve,
                                     ParamIndex::ratio, ParamIndex::bias, ParamIndex::lossq };
    const std::set<int> byThresholds { ParamIndex::speed, ParamIndex::spreadwidth, ParamIndex::curve,
                                       ParamIndex::ratio, ParamIndex::bias };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases encode the rules. Speed and spreadwidth grey when the dynamic threshold is 0,
    // curve greys when the static one is 0, ratio and bias grey only when both are 0, and lossq
    // greys when lossp is 0; -0 counts as 0 and NaN as on. For example, in "static only", dynamic
    // 0 greys speed and spreadwidth, static 0.3 keeps curve, ratio and bias, and lossp 0.2 keeps
    // lossq.
    const struct
    {
        const char* name;
        float dynamic, staticLevel, stick;
        std::set<int> greyed;
    } cases[] = {
        { "defaults", 0.5f, 0.0f, 0.0f, { ParamIndex::curve, ParamIndex::lossq } },
        { "both thresholds 0", 0.0f, 0.0f, 0.0f, { ParamIndex::speed, ParamIndex::spreadwidth, ParamIndex::curve, ParamIndex::ratio, ParamIndex::bias, ParamIndex::lossq } },
        { "both thresholds -0", -0.0f, -0.0f, 0.2f, byThresholds },
        { "static only", 0.0f, 0.3f, 0.2f, { ParamIndex::speed, ParamIndex::spreadwidth } },
        { "everything on", 0.5f, 0.3f, 0.2f, {} },
        { "NaN counts as on", nan, 0.0f, 0.0f, { ParamIndex::curve, ParamIndex::lossq } },
    };

    for (auto& c : cases)
    {
        // Parameters of the test's own stand in for the three that decide, so
        // that values a host cannot set (-0, NaN) reach the refresh too.
        juce::AudioParameterFloat dynamic ({ "d", 1 }, "d", { 0.0f, 1.0f }, c.dynamic);
        juce::AudioParameterFloat staticLevel ({ "s", 1 }, "s", { 0.0f, 1.0f }, c.staticLevel);
        juce::AudioParameterFloat stick ({ "p", 1 }, "p", { 0.0f, 1.0f }, c.stick);
        VeskAudioProcessor processor;
        auto& info = processor.info;
        // Keeps the processor's own pointers so they can be put back before the processor is
        // destroyed.
        juce::RangedAudioParameter* const originals[] = { info[ParamIndex::dynamicthresh].parameter, info[ParamIndex::staticthresh].parameter,
                                    info[ParamIndex::lossp].parameter };
        info[ParamIndex::dynamicthresh].parameter = &dynamic;
        info[ParamIndex::staticthresh].parameter = &staticLevel;
        info[ParamIndex::lossp].parameter = &stick;

        // The constructor's own refresh sets the flags before the first paint.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        for (int i = 0; i < ParamIndex::numParameters; ++i)
            EXPECT_EQ (info[i].active, c.greyed.count (i) == 0) << c.name << ", record " << i;
        for (int i : c.greyed)
            EXPECT_TRUE (dependents.count (i) == 1);

        editor.reset();
        info[ParamIndex::dynamicthresh].parameter = originals[0];
        info[ParamIndex::staticthresh].parameter = originals[1];
        info[ParamIndex::lossp].parameter = originals[2];
    }

    // A later refresh follows the parameters: either threshold brings Ratio and Bias back.
    harness::OpenEditor open;
    ASSERT_NE (open.editor, nullptr);
    // Dynamic 0, with the static threshold still off, turns both thresholds off, so ratio greys.
    // Static 0.1 then brings ratio and bias back, while speed, tied to the dynamic threshold,
    // stays grey.
    automate (open.processor, ParamIndex::dynamicthresh, 0.0f);
    open.editor->timerCallback();
    EXPECT_FALSE (open.processor.info[ParamIndex::ratio].active);
    automate (open.processor, ParamIndex::staticthresh, 0.1f);
    open.editor->timerCallback();
    EXPECT_TRUE (open.processor.info[ParamIndex::ratio].active);
    EXPECT_TRUE (open.processor.info[ParamIndex::bias].active);
    EXPECT_FALSE (open.processor.info[ParamIndex::speed].active);
}
