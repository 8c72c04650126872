/*
 * Checks the editor's life cycle against the processor. Only one editor may exist at a time. The
 * controls live in the processor's records and outlive a closed editor until the next editor
 * replaces them. Opening shows the parameters' current values without telling the host, and
 * destroying the processor on another thread while the message thread pumps deletes the controls.
 */
#include "HostLog.h"
#include "OpenEditor.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (EditorLifecycle, SecondEditorIsRefusedWhileOneIsOpen)
{
    VeskAudioProcessor processor;
    auto* first = processor.createEditorIfNeeded();
    ASSERT_NE (first, nullptr);
    // Remembered to show that a refused second editor leaves the open editor's controls in place.
    auto* control = processor.info[0].component.get();

    // createEditor refuses while an editor is active; createEditorIfNeeded hands back the one
    // already open.
    EXPECT_EQ (processor.createEditor(), nullptr);
    EXPECT_EQ (processor.createEditorIfNeeded(), first);
    EXPECT_EQ (processor.info[0].component.get(), control) << "the open editor keeps its controls";

    processor.editorBeingDeleted (first);
    delete first;
    std::unique_ptr<juce::AudioProcessorEditor> next (processor.createEditor());
    EXPECT_NE (next, nullptr);
}

TEST (EditorLifecycle, OpeningShowsTheValuesAtOnceAndReopeningMakesNewControls)
{
    VeskAudioProcessor processor;
    auto setFromHost = [&] (int index, float value) {
        auto* p = processor.info[index].parameter;
        p->setValue (p->convertTo0to1 (value));
    };
    setFromHost (ParamIndex::dynamicthresh, 0.25f);
    setFromHost (ParamIndex::ratio, 10.0f);
    setFromHost (ParamIndex::sticktoggle, 1.0f);

    HostLog log (processor);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (editor->getWidth(), 760);
    EXPECT_EQ (editor->getHeight(), 500);
    EXPECT_FALSE (editor->isResizable());

    auto slider = [&] (int index) -> juce::Slider& { return dynamic_cast<juce::Slider&> (*processor.info[index].component); };
    EXPECT_DOUBLE_EQ (slider (ParamIndex::dynamicthresh).getValue(), 0.25);
    EXPECT_DOUBLE_EQ (slider (ParamIndex::ratio).getValue(), 10.0);
    EXPECT_TRUE (dynamic_cast<juce::Button&> (*processor.info[ParamIndex::sticktoggle].component).getToggleState());
    EXPECT_EQ (log.pattern(), "") << "opening tells the host nothing";

    // Skewed knobs: 10 and 0.3 at the middle of the travel; others linear.
    EXPECT_NEAR (slider (ParamIndex::ratio).valueToProportionOfLength (10.0), 0.5, 1e-6);
    EXPECT_NEAR (slider (ParamIndex::lossq).valueToProportionOfLength (0.3), 0.5, 1e-6);
    EXPECT_NEAR (slider (ParamIndex::mix).valueToProportionOfLength (25.0), 0.25, 1e-9);

    // Closed: the controls stay, with their last values; the host moves on.
    juce::Component::SafePointer<juce::Component> old (processor.info[0].component.get());
    editor.reset();
    setFromHost (ParamIndex::dynamicthresh, 0.75f);
    ASSERT_NE (old.getComponent(), nullptr);
    // The host's 0.75 has not reached the closed control, because nothing refreshes it while no
    // editor is open.
    EXPECT_DOUBLE_EQ (dynamic_cast<juce::Slider*> (old.getComponent())->getValue(), 0.25);

    editor.reset (processor.createEditor());
    EXPECT_EQ (old.getComponent(), nullptr) << "the next editor deletes the old controls";
    // The new editor shows the host's latest value as soon as it opens.
    EXPECT_DOUBLE_EQ (slider (ParamIndex::dynamicthresh).getValue(), 0.75);
}

TEST (EditorLifecycle, ProcessorReleasedOnAnotherThreadWhileTheIndicatorPolls)
{
    for (int round = 0; round < 3; ++round)
    {
        auto processor = std::make_unique<VeskAudioProcessor>();
        // Creating and deleting an editor leaves controls in the records, among them the stick
        // toggle's indicator, whose timer pump (70) lets run.
        delete processor->createEditor();
        juce::Component::SafePointer<juce::Component> indicator (processor->info[ParamIndex::sticktoggle].component.get());
        harness::pump (70);

        std::atomic<bool> done { false };
        // The processor is destroyed off the message thread while this thread keeps dispatching
        // messages until done or the 5000 limit is reached, so the indicator's polling and the
        // deletion overlap.
        std::thread host ([&] {
            processor.reset();
            done = true;
        });
        EXPECT_TRUE (harness::pumpUntil ([&] { return done.load(); }, 5000));
        host.join();
        // The controls go with the processor.
        EXPECT_EQ (indicator.getComponent(), nullptr);
    }
}
