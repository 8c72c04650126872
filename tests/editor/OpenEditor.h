#pragma once

// A processor with its editor open in a window on the display, as a host
// opens it, and a real mouse to use it with.

#include "DisplayLock.h"
#include "MessagePump.h"
#include "XPointer.h"
#include "editor/VeskAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace harness
{
struct OpenEditor
{
    OpenEditor() { open(); }

    // What a host's wrapper does when the view opens; again after close().
    void open()
    {
        xpointer::available();
        editor = dynamic_cast<VeskAudioProcessorEditor*> (processor.createEditorIfNeeded());
        if (editor == nullptr)
            return;
        // In the bottom right corner of the screen, away from where other
        // test programs open their windows, and on top of them.
        auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        const auto screen = display != nullptr ? display->totalArea : juce::Rectangle<int> (0, 0, 770, 510);
        editor->setTopLeftPosition (juce::jmax (0, screen.getRight() - 770), juce::jmax (0, screen.getBottom() - 510));
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (false);
        pumpUntil ([this] { return editor->isShowing() && editor->getPeer() != nullptr; });
        pump (100);
    }

    ~OpenEditor()
    {
        if (editor != nullptr)
        {
            // Off the window, so that it sees the mouse leave.
            const auto outside = editor->getScreenPosition() - juce::Point<int> (10, 10);
            xpointer::moveTo (outside.x, outside.y);
            pump (30);
        }
        close();
    }

    // What a host's wrapper does when the view goes.
    void close()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor);
        delete editor;
        editor = nullptr;
    }

    juce::Component& control (int index) const { return *processor.info[index].component; }

    // The real pointer to a point of a component, in its own coordinates.
    void moveTo (juce::Component& c, juce::Point<int> local) const
    {
        const auto screen = c.localPointToGlobal (local);
        xpointer::moveTo (screen.x, screen.y);
        pump (40);
    }

    void moveToCentre (juce::Component& c) const { moveTo (c, c.getLocalBounds().getCentre()); }

    void click (juce::Component& c, juce::Point<int> local) const
    {
        moveTo (c, local);
        xpointer::setButton (true);
        pump (30);
        xpointer::setButton (false);
        pump (30);
    }

    DisplayLock displayLock;
    VeskAudioProcessor processor;
    VeskAudioProcessorEditor* editor = nullptr;
};

// Mouse tests need a display and a pointer to move on it.
#define VESK_REQUIRE_DISPLAY(open)                                                               \
    ASSERT_TRUE (xpointer::available()) << "needs an X display (run under xvfb-run)";           \
    ASSERT_NE ((open).editor, nullptr);                                                          \
    ASSERT_NE ((open).editor->getPeer(), nullptr) << "the editor did not reach the display"
} // namespace harness
