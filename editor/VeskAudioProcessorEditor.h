#pragma once

#include "editor/ControllerListener.h"
#include "editor/FrequencyGraph.h"
#include "editor/FrequencyResolutionPanel.h"
#include "editor/InfoPanel.h"
#include "editor/LeftPanel.h"
#include "editor/MiddlePanel.h"
#include "editor/RightPanel.h"
#include "editor/StickBlinker.h"
#include "editor/TitlePanel.h"
#include "editor/VeskLookAndFeel.h"
#include "processor/VeskAudioProcessor.h"

#include <memory>

// The plug-in's fixed 760 x 500 window. It makes one control per parameter
// record and stores it there (the controls outlive the window), hands the
// controls to its panels and binds them to the parameters: a 100 ms refresh
// copies the values in, and each user change goes out as one gesture.
class VeskAudioProcessorEditor : public juce::AudioProcessorEditor,
                                 public juce::Slider::Listener,
                                 public juce::ComboBox::Listener,
                                 public juce::Button::Listener,
                                 public juce::Timer
{
public:
    VeskAudioProcessorEditor (VeskAudioProcessor& processor, ParameterInfo* controls);
    ~VeskAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    ParameterInfo* controls = nullptr;
    FrequencyGraph frequencyGraph;
    VeskAudioProcessor& audioProcessor;
    LeftPanel leftPanel;
    MiddlePanel middlePanel;
    RightPanel rightPanel;
    TitlePanel titlePanel;
    InfoPanel infoPanel;
    FrequencyResolutionPanel frequencyResolutionPanel;
    std::unique_ptr<ControllerListener> controllerListener;
    VeskLookAndFeel lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskAudioProcessorEditor)
};
