/*
 * Builds the window's controls into the shared parameter records, hands them to the panels and
 * keeps them in step with the parameters. The constructor makes one control per record, styles it,
 * places it in its panel and listens to it. A 100 ms timer copies each parameter's value into its
 * control without notifications and updates the active flag of the dependent controls. Each
 * listener callback finds the changed control's record by a linear scan and sends the new value to
 * the host as one gesture. The destructor detaches the editor from the controls, which stay in the
 * records after it is gone.
 */
#include "editor/VeskAudioProcessorEditor.h"

#include "processor/ParameterTable.h"

namespace
{
// Both are pointers to string literals, which stay valid for the whole run of the program.
const char* const titleText = "Vesk v1.0.0";
const char* const creditText = "Made by the Vesk developers, 2026";

// Records whose control is greyed while the parameters they depend on are off.
enum class Dependency
{
    dynamicOn,
    staticOn,
    eitherThreshold,
    stickOn
};

// Pairs a record index with the rule timerCallback uses to set that record's active flag.
struct DependentControl
{
    int record;
    Dependency dependsOn;
};

// timerCallback changes the active flag of these six records and no others.
const DependentControl dependentControls[] = {
    { ParamIndex::speed, Dependency::dynamicOn },
    { ParamIndex::spreadwidth, Dependency::dynamicOn },
    { ParamIndex::curve, Dependency::staticOn },
    { ParamIndex::ratio, Dependency::eitherThreshold },
    { ParamIndex::bias, Dependency::eitherThreshold },
    { ParamIndex::lossq, Dependency::stickOn },
};

// The cast assumes an AudioParameterFloat; get returns the value in the parameter's own range, not
// normalised.
float floatValue (const ParameterInfo& record)
{
    return static_cast<juce::AudioParameterFloat*> (record.parameter)->get();
}

// The choice's position, which is also the combo box item id.
int choiceIndex (const ParameterInfo& record)
{
    return static_cast<juce::AudioParameterChoice*> (record.parameter)->getIndex();
}

// getValue is normalised to 0..1, so a toggle stored as 1 reads as on and one stored as 0 reads as
// off.
bool toggleOn (const ParameterInfo& record)
{
    return record.parameter->getValue() >= 0.5f;
}

// Valid only for continuous records, whose control the constructor made a Slider.
juce::Slider& slider (ParameterInfo& record)
{
    return *static_cast<juce::Slider*> (record.component.get());
}

// The 60 by 20 text box is editable; decimals sets only how many places it shows, not the step.
void styleSlider (juce::Slider& s, juce::Slider::SliderStyle style, int decimals)
{
    s.setSliderStyle (style);
    s.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    s.setNumDecimalPlacesToDisplay (decimals);
}
} // namespace

VeskAudioProcessorEditor::VeskAudioProcessorEditor (VeskAudioProcessor& p, ParameterInfo* c)
    : juce::AudioProcessorEditor (p), audioProcessor (p)
{
    // Kept for timerCallback, the listeners and the destructor; the array must hold numParameters
    // records.
    controls = c;

    // Every editor makes a fresh set of controls; storing one in its record
    // deletes the control an earlier editor left there.
    for (int i = 0; i < ParamIndex::numParameters; ++i)
    {
        auto& record = controls[i];
        switch (record.kind)
        {
            case ParameterKind::continuous:
            {
                auto* s = new juce::Slider();
                record.component.reset (s);
                // Interval 0 leaves the slider continuous, bounded by the record's own min and max
                // in the same units that floatValue reads.
                s->setRange (record.min, record.max, 0.0);
                s->addListener (this);
                break;
            }
            case ParameterKind::choice:
            {
                auto* box = new juce::ComboBox();
                record.component.reset (box);
                // Item id k is choice index k; the empty first choice has no item.
                for (int id = 1; id < (int) resolutionSizes.size(); ++id)
                    box->addItem (juce::String (resolutionSizes[(size_t) id]), id);
                box->addListener (this);
                break;
            }
            case ParameterKind::toggle:
            {
                auto* toggle = new StickBlinker();
                record.component.reset (toggle);
                toggle->addListener (this);
                break;
            }
        }
    }

    // The graph and, below, the stick toggle read the engine's display data directly.
    frequencyGraph.displayData = audioProcessor.engine.displayData();

    addAndMakeVisible (frequencyGraph);
    addAndMakeVisible (leftPanel);
    addAndMakeVisible (middlePanel);
    addAndMakeVisible (rightPanel);
    addAndMakeVisible (titlePanel);
    addAndMakeVisible (infoPanel);
    addAndMakeVisible (frequencyResolutionPanel);

    // Puts a ratio of 10 at the middle of the knob's travel, so values below it get half of the
    // throw.
    slider (controls[ParamIndex::ratio]).setSkewFactorFromMidPoint (10.0);
    // The panels keep plain pointers for layout; the records own the controls.
    leftPanel.smoothnessKnob = controls[ParamIndex::spreadwidth].component.get();
    leftPanel.speedKnob = controls[ParamIndex::speed].component.get();
    leftPanel.ratioKnob = controls[ParamIndex::ratio].component.get();
    leftPanel.dynamicThresholdSlider = controls[ParamIndex::dynamicthresh].component.get();
    leftPanel.staticThresholdSlider = controls[ParamIndex::staticthresh].component.get();
    leftPanel.curveKnob = controls[ParamIndex::curve].component.get();
    {
        const struct { int record; juce::Slider::SliderStyle style; int decimals; } leftSliders[] = {
            { ParamIndex::spreadwidth, juce::Slider::RotaryVerticalDrag, 2 },
            { ParamIndex::speed, juce::Slider::RotaryVerticalDrag, 3 },
            { ParamIndex::ratio, juce::Slider::RotaryVerticalDrag, 2 },
            { ParamIndex::dynamicthresh, juce::Slider::LinearVertical, 3 },
            { ParamIndex::staticthresh, juce::Slider::LinearVertical, 3 },
            { ParamIndex::curve, juce::Slider::RotaryVerticalDrag, 3 },
        };
        // Every control is styled before it becomes visible, and adding them in table order sets
        // the panel's child order.
        for (auto& entry : leftSliders)
            styleSlider (slider (controls[entry.record]), entry.style, entry.decimals);
        for (auto& entry : leftSliders)
            leftPanel.addAndMakeVisible (controls[entry.record].component.get());
    }

    // Puts 0.3 at the middle of the stick-length knob's travel.
    slider (controls[ParamIndex::lossq]).setSkewFactorFromMidPoint (0.3);
    rightPanel.quantizationKnob = controls[ParamIndex::quantization].component.get();
    rightPanel.stickProbabilityKnob = controls[ParamIndex::lossp].component.get();
    rightPanel.stickLengthKnob = controls[ParamIndex::lossq].component.get();
    rightPanel.mixKnob = controls[ParamIndex::mix].component.get();
    rightPanel.stickToggle = controls[ParamIndex::sticktoggle].component.get();
    {
        const struct { int record; int decimals; } rightKnobs[] = {
            { ParamIndex::quantization, 2 },
            { ParamIndex::lossp, 3 },
            { ParamIndex::lossq, 3 },
            { ParamIndex::mix, 2 },
        };
        for (auto& entry : rightKnobs)
            styleSlider (slider (controls[entry.record]), juce::Slider::RotaryVerticalDrag, entry.decimals);
        // The toggle goes in last, in front of the stick knobs it overlaps.
        for (auto& entry : rightKnobs)
            rightPanel.addAndMakeVisible (controls[entry.record].component.get());
        rightPanel.addAndMakeVisible (controls[ParamIndex::sticktoggle].component.get());
    }

    middlePanel.biasSlider = controls[ParamIndex::bias].component.get();
    styleSlider (slider (controls[ParamIndex::bias]), juce::Slider::LinearHorizontal, 3);
    middlePanel.addAndMakeVisible (middlePanel.biasSlider);

    frequencyResolutionPanel.resolutionBox = controls[ParamIndex::mdctsize].component.get();
    frequencyResolutionPanel.addAndMakeVisible (frequencyResolutionPanel.resolutionBox);

    // Made after every control exists; the editor owns it, so it goes when the editor does.
    controllerListener = std::make_unique<ControllerListener> (controls, &infoPanel, &titlePanel, titleText, creditText);

    // setSize lays the panels out through resized, since the editor starts at zero size.
    startTimer (100);
    setSize (760, 500);
    setLookAndFeel (&lookAndFeel);

    // Until this pointer is set, findRecord returns null and every slider draws as neither hovered
    // nor active.
    lookAndFeel.controls = controls;
    frequencyGraph.controls = controls;
    // The toggle case above makes a StickBlinker, which is why this cast holds for the sticktoggle
    // record.
    static_cast<StickBlinker*> (controls[ParamIndex::sticktoggle].component.get())->displayData =
        audioProcessor.engine.displayData();

    // Show the parameters at once, without telling the host anything.
    timerCallback();
}

VeskAudioProcessorEditor::~VeskAudioProcessorEditor()
{
    // Clears the editor's look-and-feel before the lookAndFeel member is destroyed, so no
    // component still refers to it.
    setLookAndFeel (nullptr);

    // The controls outlive this editor: nothing of theirs may call back here.
    for (int i = 0; i < ParamIndex::numParameters; ++i)
    {
        auto& record = controls[i];
        switch (record.kind)
        {
            case ParameterKind::continuous: static_cast<juce::Slider*> (record.component.get())->removeListener (this); break;
            case ParameterKind::choice: static_cast<juce::ComboBox*> (record.component.get())->removeListener (this); break;
            case ParameterKind::toggle: static_cast<juce::Button*> (record.component.get())->removeListener (this); break;
        }
    }
}

void VeskAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void VeskAudioProcessorEditor::resized()
{
    // At the fixed 760 by 500: info panel 480 wide; middle panel and graph 310 wide from x 270;
    // right panel from x 590 to 750; graph from y 190 to 430; resolution panel from y 440, 50
    // high.
    const int w = getWidth();
    const int h = getHeight();

    titlePanel.setBounds (10, 10, 250, 80);
    infoPanel.setBounds (270, 10, w - 280, 80);
    leftPanel.setBounds (10, 100, 250, h - 110);
    middlePanel.setBounds (270, 100, w - 450, 80);
    rightPanel.setBounds (w - 170, 100, 160, h - 110);
    // Reads the middle panel's height, so the middle panel has to be placed first.
    frequencyGraph.setBounds (270, middlePanel.getHeight() + 110, w - 450, 240);
    const int graphBottom = frequencyGraph.getY() + frequencyGraph.getHeight();
    frequencyResolutionPanel.setBounds (270, graphBottom + 10, w - 450, h - graphBottom - 20);
}

void VeskAudioProcessorEditor::timerCallback()
{
    // The three values behind the dependent controls, read once.
    const bool dynamicOn = floatValue (controls[ParamIndex::dynamicthresh]) != 0.0f; // -0 counts as 0, NaN as on
    const bool staticOn = floatValue (controls[ParamIndex::staticthresh]) != 0.0f;
    const bool stickOn = floatValue (controls[ParamIndex::lossp]) != 0.0f;

    // The active flag is what the slider drawing reads to grey a control; repainting only on a
    // change keeps the refresh from redrawing all six every tick.
    for (auto& dependent : dependentControls)
    {
        bool active = true;
        switch (dependent.dependsOn)
        {
            case Dependency::dynamicOn: active = dynamicOn; break;
            case Dependency::staticOn: active = staticOn; break;
            // Ratio and bias stay active while either threshold is nonzero, e.g. dynamic 0 with
            // static nonzero gives active.
            case Dependency::eitherThreshold: active = dynamicOn || staticOn; break;
            case Dependency::stickOn: active = stickOn; break;
        }

        auto& record = controls[dependent.record];
        if (record.active != active)
        {
            record.active = active;
            record.component->repaint();
        }
    }

    // dontSendNotification keeps these updates from reaching the listener callbacks below, so a
    // refresh never starts a gesture.
    for (int i = 0; i < ParamIndex::numParameters; ++i)
    {
        auto& record = controls[i];
        switch (record.kind)
        {
            case ParameterKind::continuous:
                // A host may have stored a NaN: the control keeps the last
                // number it showed rather than drawing a position from it.
                if (const auto value = floatValue (record); ! std::isnan (value))
                    slider (record).setValue (value, juce::dontSendNotification);
                break;
            case ParameterKind::toggle:
                static_cast<juce::Button*> (record.component.get())->setToggleState (toggleOn (record), juce::dontSendNotification);
                break;
            case ParameterKind::choice:
                // Index 0, the empty first choice, matches no item: no selection.
                static_cast<juce::ComboBox*> (record.component.get())->setSelectedId (choiceIndex (record), juce::dontSendNotification);
                break;
        }
    }
}

// Each user change is one gesture: begin, a value only if it differs from the
// parameter's, end. The scan goes on past a match, as each control is its
// record's alone.
void VeskAudioProcessorEditor::sliderValueChanged (juce::Slider* changed)
{
    for (int i = 0; i < ParamIndex::numParameters; ++i)
    {
        auto& record = controls[i];
        if (record.kind != ParameterKind::continuous || record.component.get() != changed)
            continue;

        record.parameter->beginChangeGesture();
        // In the parameter's own units; convertTo0to1 maps it back to the normalised value the
        // host takes.
        const auto value = (float) changed->getValue();
        if (value != floatValue (record)) // NaN is sent
            record.parameter->setValueNotifyingHost (record.parameter->convertTo0to1 (value));
        record.parameter->endChangeGesture();
    }
}

void VeskAudioProcessorEditor::comboBoxChanged (juce::ComboBox* changed)
{
    for (int i = 0; i < ParamIndex::numParameters; ++i)
    {
        auto& record = controls[i];
        if (record.kind != ParameterKind::choice || record.component.get() != changed)
            continue;

        record.parameter->beginChangeGesture();
        // getSelectedId is 0 when nothing is selected, which sends the empty first choice, index
        // 0.
        const int id = changed->getSelectedId();
        if (id != choiceIndex (record))
            record.parameter->setValueNotifyingHost (record.parameter->convertTo0to1 ((float) id));
        record.parameter->endChangeGesture();
    }
}

void VeskAudioProcessorEditor::buttonClicked (juce::Button* clicked)
{
    for (int i = 0; i < ParamIndex::numParameters; ++i)
    {
        auto& record = controls[i];
        if (record.kind != ParameterKind::toggle || record.component.get() != clicked)
            continue;

        record.parameter->beginChangeGesture();
        // Sent as the normalised extremes 1 or 0, which toggleOn reads back as on or off.
        const bool on = clicked->getToggleState();
        if (on != toggleOn (record))
            record.parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
        record.parameter->endChangeGesture();
    }
}
