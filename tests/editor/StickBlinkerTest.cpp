/*
 * Tests a toggle indicator whose lit flag mirrors a shared display hand-over. On each poll
 * (timerCallback) lit becomes true when either the stuckShown or the frozen flag is set.
 * paintButton draws a raised frame around a face whose colour depends on toggle state, hover and
 * press, and draws a centre square in the shadow colour when lit. The editor hands the indicator
 * the engine's own display data, and the indicator keeps polling on its own timer after the editor
 * is destroyed.
 */
#include "OpenEditor.h"
#include "editor/StickBlinker.h"

#include <gtest/gtest.h>

namespace
{
// Exact colours the painted pixels are compared against with EXPECT_EQ, so no tolerance is
// allowed.
const juce::Colour face (0xffd4d0c8), light (0xffececec), shadow (0xff808080), darkShadow (0xff0a0a0a);
}

TEST (StickBlinker, SquareFollowsStuckOrFrozenAtEachPoll)
{
    // Every case expects lit to be stuck OR frozen; only both false leaves it dark.
    const struct
    {
        bool stuck, frozen, lit;
    } cases[] = { { false, false, false }, { true, false, true }, { false, true, true }, { true, true, true } };

    StickBlinker blinker;
    blinker.displayData = std::make_shared<vesk::DisplayHandOver>();
    for (auto& c : cases)
    {
        blinker.displayData->stuckShown = c.stuck;
        blinker.displayData->frozen = c.frozen;
        // Calls the poll directly, so the result is known at once without running the message
        // loop.
        blinker.timerCallback();
        EXPECT_EQ (blinker.lit, c.lit) << c.stuck << c.frozen;
        // Clearing both flags and polling again shows that lit is recomputed each poll rather than
        // latched.
        blinker.displayData->stuckShown = false;
        blinker.displayData->frozen = false;
        blinker.timerCallback();
        EXPECT_FALSE (blinker.lit);
    }

    // Its own timer polls, also with no editor around.
    blinker.displayData->stuckShown = true;
    // Nothing here calls timerCallback, so this passes only if the blinker's own timer turns lit
    // on within the wait.
    EXPECT_TRUE (harness::pumpUntil ([&] { return blinker.lit; }, 500));
    blinker.displayData->stuckShown = false;
    EXPECT_TRUE (harness::pumpUntil ([&] { return ! blinker.lit; }, 500));
}

TEST (StickBlinker, FacesForOffOnHoveredAndPressed)
{
    const struct
    {
        const char* name;
        bool on, lit, highlighted, down;
        // face is checked just outside the square at (4,4) and (15,15); centre is checked inside
        // it at (5,5) and (14,14).
        juce::Colour face, centre;
    } cases[] = {
        { "off", false, false, false, false, face, face },
        { "off and lit", false, true, false, false, face, shadow },
        { "hovered and lit", false, true, true, false, light, shadow },
        { "hovered", false, false, true, false, light, light },
        { "on", true, false, false, false, shadow, shadow },
        { "on while frozen: no square", true, true, true, false, shadow, shadow },
        { "pressed", false, false, true, true, darkShadow, darkShadow },
        { "pressed while on", true, false, false, true, darkShadow, darkShadow },
    };

    StickBlinker blinker;
    blinker.setSize (20, 20);
    for (auto& c : cases)
    {
        // dontSendNotification changes the state without firing click or state-change callbacks.
        blinker.setToggleState (c.on, juce::dontSendNotification);
        blinker.lit = c.lit;
        // Cleared 20 by 20 ARGB image, matching setSize, so pixel coordinates line up with the
        // button.
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        {
            // The Graphics lives in its own scope so it is destroyed before any pixel is read.
            juce::Graphics g (image);
            blinker.paintButton (g, c.highlighted, c.down);
        }
        EXPECT_EQ (image.getPixelAt (4, 4), c.face) << c.name;
        EXPECT_EQ (image.getPixelAt (15, 15), c.face) << c.name << ": the square ends at 15";
        EXPECT_EQ (image.getPixelAt (5, 5), c.centre) << c.name;
        EXPECT_EQ (image.getPixelAt (14, 14), c.centre) << c.name;
        // Raised frame: light strips top and left, dark bottom and right.
        EXPECT_EQ (image.getPixelAt (0, 0), light) << c.name;
        EXPECT_EQ (image.getPixelAt (10, 1), light) << c.name;
        EXPECT_EQ (image.getPixelAt (1, 10), light) << c.name;
        EXPECT_EQ (image.getPixelAt (19, 19), darkShadow) << c.name;
        EXPECT_EQ (image.getPixelAt (18, 10), darkShadow) << c.name;
        EXPECT_EQ (image.getPixelAt (10, 18), darkShadow) << c.name;
    }
}

TEST (StickBlinker, EditorsIndicatorReadsTheEnginesFlags)
{
    VeskAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    // The editor's component for the sticktoggle parameter must be a StickBlinker; a reference
    // dynamic_cast throws std::bad_cast otherwise.
    auto& blinker = dynamic_cast<StickBlinker&> (*processor.info[ParamIndex::sticktoggle].component);
    // Same shared pointer, so the blinker reads the engine's flags with no copy in between.
    EXPECT_EQ (blinker.displayData, processor.engine.displayData());
    EXPECT_FALSE (blinker.lit) << "an unprepared engine is neither stuck nor frozen";

    // It keeps polling after the editor has gone.
    editor.reset();
    // The blinker is still reached through processor.info after the editor is gone, and must light
    // from its own polling.
    processor.engine.displayData()->frozen = true;
    EXPECT_TRUE (harness::pumpUntil ([&] { return blinker.lit; }, 500));
}
