#include "editor/ControllerListener.h"

#include "processor/ParameterTable.h"

ControllerListener::ControllerListener (ParameterInfo* c, InfoPanel* info, juce::Component* title,
                                        std::string titleText, std::string creditText)
    : controls (c), infoPanel (info), titlePanel (title),
      defaultTitle (std::move (titleText)), defaultText (std::move (creditText))
{
    for (int i = 0; i < ParamIndex::numParameters; ++i)
        controls[i].component->addMouseListener (this, true);

    titlePanel->addMouseListener (this, true);
}

ControllerListener::~ControllerListener()
{
    // A window closed under the mouse sends its control no exit: the flags
    // would outlive the window and show in the next one.
    for (int i = 0; i < ParamIndex::numParameters; ++i)
    {
        controls[i].hovered = false;
        if (auto* control = controls[i].component.get())
            control->removeMouseListener (this);
    }

    titlePanel->removeMouseListener (this);
}

// Controls are told apart by pointer only. An event from a child of a control
// (a slider's text box, the combo box's label) matches no record.
void ControllerListener::mouseEnter (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;

    for (int i = 0; i < ParamIndex::numParameters; ++i)
    {
        auto& record = controls[i];
        if (c == record.component.get())
        {
            infoPanel->setText (record.name, record.helpText);
            record.hovered = true;
        }
    }

    if (c == titlePanel)
        infoPanel->setText (defaultTitle, defaultText);
}

void ControllerListener::mouseExit (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;

    for (int i = 0; i < ParamIndex::numParameters; ++i)
    {
        auto& record = controls[i];
        if (c != record.component.get())
            continue;

        // The combo box keeps its help while the mouse moves onto its own
        // label or a drag on it goes on.
        if (record.kind != ParameterKind::choice || ! c->isMouseOverOrDragging (true))
        {
            record.hovered = false;
            infoPanel->clear();
        }
    }

    if (c == titlePanel)
        infoPanel->clear();
}
