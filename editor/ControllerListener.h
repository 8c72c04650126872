#pragma once

#include "editor/InfoPanel.h"
#include "processor/ParameterInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// Fills the help panel with the name and help text of the control under the
// mouse and marks that control's record as hovered; over the title panel it
// shows the title and the credit line.
class ControllerListener : public juce::MouseListener
{
public:
    // Registers itself, with nested children, on the thirteen controls of the
    // records and on the title panel.
    ControllerListener (ParameterInfo* controls, InfoPanel* infoPanel, juce::Component* titlePanel,
                        std::string defaultTitle, std::string defaultText);
    ~ControllerListener() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    ParameterInfo* controls;
    InfoPanel* infoPanel;
    juce::Component* titlePanel;
    std::string defaultTitle;
    std::string defaultText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerListener)
};
