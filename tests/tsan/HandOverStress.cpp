// The display hand-over between the audio thread and the editor, under load:
// run with ThreadSanitizer, which ends the program on the first data race.
//
// 1. An audio thread streams blocks through the processor and, through the
//    frequency-resolution parameter, re-prepares the engine at random sizes,
//    with sticking and freezing switching, while the message thread runs the
//    open editor's refresh, the graph's update and paint, and the stick
//    indicator's poll as fast as it can, beside the editor's own timers.
// 2. Processors are released on host threads other than the message thread
//    while the stick indicators left behind by closed editors poll.

#include "MessagePump.h"
#include "editor/VeskAudioProcessorEditor.h"
#include "processor/ParameterTable.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

namespace
{
void setNormalised (VeskAudioProcessor& p, int index, float value)
{
    p.info[index].parameter->setValue (value);
}

// A host's audio thread: automation on the way in, then the block.
void playAudio (VeskAudioProcessor& processor, std::atomic<bool>& stop, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    double phase = 0.0;
    int blocks = 0;

    do // at least one block
    {
        if (random.nextInt (6) == 0)
            setNormalised (processor, ParamIndex::mdctsize, (float) random.nextInt (12) / 11.0f);
        if (random.nextInt (20) == 0)
            setNormalised (processor, ParamIndex::sticktoggle, random.nextBool() ? 1.0f : 0.0f);
        if (random.nextInt (10) == 0)
            setNormalised (processor, ParamIndex::bias, random.nextFloat());

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto s = (float) (0.3 * std::sin (phase)) + 0.05f * (random.nextFloat() * 2.0f - 1.0f);
            phase += 0.14;
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, -s);
        }
        processor.processBlock (buffer, midi);

        // Now and then at the pace of a real device, mostly flat out.
        if (++blocks % 16 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    } while (! stop.load());
}

bool check (bool condition, const char* what)
{
    if (! condition)
        std::fprintf (stderr, "FAILED: %s\n", what);
    return condition;
}

bool streamWhileTheEditorReads (double seconds)
{
    VeskAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    setNormalised (processor, ParamIndex::lossp, 0.5f); // sticks about half the time
    setNormalised (processor, ParamIndex::lossq, 0.02f);

    auto* editor = dynamic_cast<VeskAudioProcessorEditor*> (processor.createEditorIfNeeded());
    if (! check (editor != nullptr, "the editor opens"))
        return false;
    auto& graph = editor->frequencyGraph;
    auto& indicator = dynamic_cast<StickBlinker&> (*processor.info[ParamIndex::sticktoggle].component);
    processor.info[ParamIndex::bias].hovered = true; // the bias curve is highlighted too

    std::atomic<bool> stop { false };
    std::thread audio ([&] { playAudio (processor, stop, 1); });

    juce::Image image (juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true);
    std::set<int> binCounts;
    int updates = 0;
    bool sawLit = false;
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        graph.update();
        binCounts.insert ((int) graph.binX.size());
        indicator.timerCallback();
        sawLit = sawLit || indicator.lit;
        if (++updates % 8 == 0)
        {
            editor->timerCallback();
            juce::Graphics g (image);
            graph.paint (g);
        }
        juce::dispatchNextMessageOnSystemQueue (true);
    }

    stop = true;
    audio.join();
    processor.editorBeingDeleted (editor);
    delete editor;

    std::printf ("%d graph updates, %d different bin counts seen, indicator lit: %s\n", updates,
                 (int) binCounts.size(), sawLit ? "yes" : "no");
    return check (binCounts.size() >= 4, "the graph saw the resolution change") && check (sawLit, "the indicator lit");
}

bool releaseOnHostThreadsWhileTheIndicatorsPoll (int rounds)
{
    // Many instances at once, so that some release falls on a poll.
    constexpr int instances = 16;
    for (int round = 0; round < rounds; ++round)
    {
        std::vector<std::unique_ptr<VeskAudioProcessor>> processors;
        for (int i = 0; i < instances; ++i)
        {
            processors.push_back (std::make_unique<VeskAudioProcessor>());
            auto& processor = *processors.back();
            processor.prepareToPlay (44100.0, 256);
            setNormalised (processor, ParamIndex::sticktoggle, 1.0f);
            std::atomic<bool> stop { true };
            playAudio (processor, stop, i); // one block: the engine reports frozen
            delete processor.createEditor();
        }
        harness::pump (100); // the indicators poll meanwhile

        std::atomic<int> released { 0 };
        std::vector<std::thread> hosts;
        for (auto& processor : processors)
            hosts.emplace_back ([&released, &processor] {
                processor.reset();
                ++released;
            });
        const bool finished = harness::pumpUntil ([&] { return released.load() == instances; }, 20000);
        for (auto& host : hosts)
            host.join();
        if (! check (finished, "the processors are released on host threads"))
            return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 4.0;
    juce::ScopedJuceInitialiser_GUI framework; // this thread is the message thread

    bool ok = streamWhileTheEditorReads (seconds);
    ok = releaseOnHostThreadsWhileTheIndicatorsPoll (4) && ok;

    juce::DeletedAtShutdown::deleteAll();
    std::printf (ok ? "hand-over stress passed\n" : "hand-over stress FAILED\n");
    return ok ? 0 : 1;
}
