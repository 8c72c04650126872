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
// Somewhere on the screen away from the window.
inline void parkPointer()
{
    xpointer::moveTo (1200, 1000);
    pump (30);
}

struct OpenEditor
{
    OpenEditor()
    {
        xpointer::available();
        editor = dynamic_cast<VeskAudioProcessorEditor*> (processor.createEditorIfNeeded());
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpUntil ([this] { return editor->isShowing() && editor->getPeer() != nullptr; });
        pump (100);
    }

    ~OpenEditor()
    {
        parkPointer();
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
