// What hosts and their users do to a plug-in, in bulk and at once, on both
// accepted layouts: instances coming and going, activations at every rate and
// block size, blocks of any length at every resolution, automation of every
// parameter, bypass, state saved and restored, and the editor opened and
// closed, the last two while another thread processes. Every output sample
// must be finite and the latency the host sees must follow the resolution.
#include "HostAbuseSupport.h"
#include "PluginHost.h"
#include "PluginState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace abuse;

namespace
{
const int layouts[] = { 1, 2 };

// Latency after the first block at a resolution, as the host sees it.
int expectedLatency (int resolution)
{
    return 2 * hopAt (resolution);
}

int hostResolution (juce::AudioPluginInstance& plugin)
{
    return resolutionOf (plugin.getParameters()[mdctsize]->getValue());
}

// Switches bypass off, runs one block and checks the latency of the
// resolution the host holds.
void expectLatencyOfCurrentResolution (juce::AudioPluginInstance& plugin, Feeder& feeder, const char* where)
{
    plugin.getParameters()[bypass]->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (feeder.process (plugin, 64)) << where;
    const auto resolution = hostResolution (plugin);
    EXPECT_EQ (settledLatency (plugin, expectedLatency (resolution)), expectedLatency (resolution))
        << where << ", resolution " << resolution;
}

void setNeutral (juce::AudioPluginInstance& plugin)
{
    const auto& parameters = plugin.getParameters();
    for (int p : { dynamicthresh, staticthresh, quantization, lossp })
        parameters[p]->setValueNotifyingHost (0.0f);
    parameters[mix]->setValueNotifyingHost (1.0f);
}
} // namespace

TEST (HostAbuse, InstancesComeAndGoInARowAndSideBySide)
{
    Watchdog watchdog (150);

    // With no other instance alive every load brings the module in and takes it out again.
    for (int channels : layouts)
    {
        auto plugin = openInstance (channels, 44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        Feeder feeder (channels, 512, channels);
        EXPECT_TRUE (feeder.process (*plugin, 512));
        plugin->releaseResources();
    }

    // One instance stays, as in a project; the others come and go. Some are
    // destroyed straight after loading (a scan), some while active.
    auto keeper = vesktest::loadPlugin();
    ASSERT_NE (keeper, nullptr);
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    for (int channels : layouts)
        for (int i = 0; i < 24; ++i)
        {
            if (i % 6 == 5)
            {
                EXPECT_NE (vesktest::loadPlugin(), nullptr);
                continue;
            }
            auto plugin = openInstance (channels, rates[i % 5], 256);
            ASSERT_NE (plugin, nullptr);
            Feeder feeder (channels, 256, i);
            for (int b = 0; b < 3; ++b)
                EXPECT_TRUE (feeder.process (*plugin, feeder.random.nextInt ({ 1, 257 })));
            if (i % 2 == 0)
                plugin->releaseResources();
        }

    // Several at once, both layouts mixed: first in turn on this thread, then
    // each on an audio thread of its own with automation, then destroyed in
    // an order of their own.
    struct Member { std::unique_ptr<juce::AudioPluginInstance> plugin; int channels; };
    std::vector<Member> group;
    for (int i = 0; i < 6; ++i)
    {
        group.push_back ({ openInstance (layouts[i % 2], rates[i % 5], 256), layouts[i % 2] });
        ASSERT_NE (group.back().plugin, nullptr);
    }
    std::vector<Feeder> feeders;
    for (int i = 0; i < 6; ++i)
        feeders.emplace_back (group[(size_t) i].channels, 256, 100 + i);
    for (int round = 0; round < 20; ++round)
        for (size_t i = 0; i < group.size(); ++i)
            EXPECT_TRUE (feeders[i].process (*group[i].plugin, feeders[i].random.nextInt ({ 1, 257 }))) << i;

    {
        std::vector<std::unique_ptr<AudioThread>> threads;
        for (size_t i = 0; i < group.size(); ++i)
            threads.push_back (std::make_unique<AudioThread> (*group[i].plugin, group[i].channels, 256, 200 + (int) i, true));
        for (auto& t : threads)
            EXPECT_TRUE (t->waitForBlocks (300));
        for (auto& t : threads)
        {
            t->stop();
            EXPECT_EQ (t->nonFiniteBlocks.load(), 0);
        }
    }
    for (size_t i = 0; i < group.size(); ++i)
        expectLatencyOfCurrentResolution (*group[i].plugin, feeders[i], "after concurrent automation");

    juce::Random order (5);
    while (! group.empty())
        group.erase (group.begin() + order.nextInt ((int) group.size()));
}

TEST (HostAbuse, ActivationsAtEveryRateAndBlockSize)
{
    Watchdog watchdog (150);
    auto keeper = vesktest::loadPlugin();
    struct Activation { double rate; int maxBlock; };
    const Activation activations[] = { { 22050.0, 1 },    { 22050.0, 8192 }, { 32000.0, 7 },     { 44100.0, 64 },
                                       { 44100.0, 4096 }, { 48000.0, 511 },  { 88200.0, 1024 },  { 96000.0, 8192 },
                                       { 176400.0, 33 },  { 192000.0, 1 },   { 192000.0, 8192 }, { 48000.0, 512 } };
    for (int channels : layouts)
    {
        auto plugin = openInstance (channels, 44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        for (int a = 0; a < (int) std::size (activations); ++a)
        {
            const auto& activation = activations[a];
            const auto resolution = a * 7 % numResolutions; // every resolution once
            const auto hop = hopAt (resolution);
            SCOPED_TRACE (juce::String (activation.rate) + " Hz, blocks up to " + juce::String (activation.maxBlock)
                          + ", resolution " + juce::String (resolution) + ", " + juce::String (channels) + " ch");

            plugin->getParameters()[mdctsize]->setValueNotifyingHost (normalisedResolution (resolution));
            if (a % 3 != 2) // else activated again without a deactivation in between
                plugin->releaseResources();
            plugin->prepareToPlay (activation.rate, activation.maxBlock);

            Feeder feeder (channels, activation.maxBlock, a);
            EXPECT_TRUE (feeder.process (*plugin, activation.maxBlock));
            EXPECT_EQ (settledLatency (*plugin, 2 * hop), 2 * hop);

            // Beyond two frames, in blocks of any size up to the maximum.
            long done = 0;
            for (int calls = 0; done < 4 * hop + activation.maxBlock && calls < 3000; ++calls)
            {
                const auto n = feeder.random.nextInt ({ 1, activation.maxBlock + 1 });
                EXPECT_TRUE (feeder.process (*plugin, n));
                done += n;
            }
        }
        plugin->releaseResources();
    }
}

// With neutral settings the output is the input delayed by the latency, so
// this also shows that no block division loses or repeats a sample.
TEST (HostAbuse, BlocksOfAnySizeAtEveryResolution)
{
    Watchdog watchdog (150);
    auto keeper = vesktest::loadPlugin();
    const int maxBlock = 4096;
    const int resolutions[] = { 0, 11, 1, 10, 2, 9, 3, 8, 4, 7, 5, 6 };
    for (int channels : layouts)
    {
        auto plugin = openInstance (channels, 48000.0, maxBlock);
        ASSERT_NE (plugin, nullptr);
        setNeutral (*plugin);
        juce::Random random (channels);
        juce::AudioBuffer<float> block (channels, maxBlock);
        juce::MidiBuffer midi;

        for (int resolution : resolutions)
        {
            plugin->getParameters()[mdctsize]->setValueNotifyingHost (normalisedResolution (resolution));
            const auto latency = expectedLatency (resolution);
            SCOPED_TRACE ("resolution " + juce::String (resolution) + ", " + juce::String (channels) + " ch");

            // One stream per resolution, from the block that re-prepares it.
            std::vector<std::vector<float>> in ((size_t) channels), out ((size_t) channels);
            bool first = true;
            for (int size : { 1, 7, 64, 511, 4096, 0 })
            {
                for (long done = 0; done < 2 * latency + 2 * maxBlock;)
                {
                    const auto n = size > 0 ? size : random.nextInt ({ 1, maxBlock + 1 });
                    juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, n);
                    for (int c = 0; c < channels; ++c)
                        for (int i = 0; i < n; ++i)
                        {
                            const auto x = 0.5f * (2.0f * random.nextFloat() - 1.0f);
                            view.setSample (c, i, x);
                            in[(size_t) c].push_back (x);
                        }
                    plugin->processBlock (view, midi);
                    for (int c = 0; c < channels; ++c)
                        out[(size_t) c].insert (out[(size_t) c].end(), view.getReadPointer (c), view.getReadPointer (c) + n);
                    if (first)
                        EXPECT_EQ (settledLatency (*plugin, latency), latency);
                    first = false;
                    done += n;
                    if (size == 1 && done >= 2 * latency + 64)
                        break; // enough single samples
                }
            }

            float worst = 0.0f;
            bool finite = true;
            for (int c = 0; c < channels; ++c)
                for (size_t i = 0; i < out[(size_t) c].size(); ++i)
                {
                    const auto expected = i >= (size_t) latency ? in[(size_t) c][i - (size_t) latency] : 0.0f;
                    finite = finite && std::isfinite (out[(size_t) c][i]);
                    worst = std::max (worst, std::abs (out[(size_t) c][i] - expected));
                }
            EXPECT_TRUE (finite);
            EXPECT_LE (worst, 2e-6f);
        }
    }
}

TEST (HostAbuse, AutomationOfEveryParameterAndBypassBetweenBlocks)
{
    Watchdog watchdog (150);
    auto keeper = vesktest::loadPlugin();
    const int maxBlock = 1024;
    const int sizes[] = { 1, 7, 64, 511, 1024 };
    for (int channels : layouts)
    {
        auto plugin = openInstance (channels, 44100.0, maxBlock);
        ASSERT_NE (plugin, nullptr);
        const auto& parameters = plugin->getParameters();
        Feeder feeder (channels, maxBlock, 11 * channels);
        auto& random = feeder.random;

        int checkedResolution = -1;
        bool bypassed = false, bypassedBefore = false;
        for (int block = 0; block < 800; ++block)
        {
            if (random.nextInt (3) == 0)
                for (int k = random.nextInt (5); k >= 0; --k)
                {
                    const auto index = random.nextInt (numPluginParameters);
                    parameters[index]->setValueNotifyingHost (randomValue (random, index));
                }
            if (random.nextInt (12) == 0)
            {
                bypassed = ! bypassed;
                parameters[bypass]->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
            }

            const auto n = random.nextInt (3) == 0 ? random.nextInt ({ 1, maxBlock + 1 }) : sizes[random.nextInt (5)];
            ASSERT_TRUE (feeder.process (*plugin, n)) << "block " << block;

            if (bypassed && bypassedBefore)
                EXPECT_TRUE (feeder.passedThrough()) << "block " << block;
            bypassedBefore = bypassed;

            const auto resolution = hostResolution (*plugin);
            if (! bypassed && resolution != checkedResolution)
            {
                EXPECT_EQ (settledLatency (*plugin, expectedLatency (resolution)), expectedLatency (resolution))
                    << "block " << block << ", resolution " << resolution;
                checkedResolution = resolution;
            }
        }
    }
}

TEST (HostAbuse, StateSavedAndRestoredWhileAnotherThreadProcesses)
{
    Watchdog watchdog (150);
    auto keeper = vesktest::loadPlugin();
    for (int channels : layouts)
    {
        auto plugin = openInstance (channels, 44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        const auto& parameters = plugin->getParameters();
        juce::Random random (31 * channels);
        auto setEverything = [&] {
            for (int p = 0; p <= bypass; ++p)
                parameters[p]->setValueNotifyingHost (randomValue (random, p));
        };

        AudioThread audio (*plugin, channels, 512, channels, false);
        for (int round = 0; round < 25; ++round)
        {
            // Each change has reached the plug-in through a block before the
            // next step, so no late automation overwrites a restored value.
            setEverything();
            ASSERT_TRUE (audio.waitForBlocks (3));
            const auto saved = vesktest::componentState (*plugin);
            juce::MemoryBlock hostState;
            plugin->getStateInformation (hostState);
            ASSERT_GT (saved.getSize(), 69u);
            ASSERT_GT (hostState.getSize(), saved.getSize());

            setEverything();
            ASSERT_TRUE (audio.waitForBlocks (3));
            if (round % 2 == 0)
                EXPECT_TRUE (vesktest::setComponentState (*plugin, saved.getData(), saved.getSize()));
            else
                plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
            ASSERT_TRUE (audio.waitForBlocks (3));
            EXPECT_EQ (vesktest::componentState (*plugin), saved) << "round " << round;
        }
        audio.stop();
        EXPECT_EQ (audio.nonFiniteBlocks.load(), 0);

        Feeder feeder (channels, 512, 3);
        parameters[mdctsize]->setValueNotifyingHost (normalisedResolution (3));
        expectLatencyOfCurrentResolution (*plugin, feeder, "after the state rounds");
    }
}

TEST (HostAbuse, EditorOpenedAndClosedWhileAudioRuns)
{
    if (! displayAvailable())
        GTEST_SKIP() << "no display";
    Watchdog watchdog (150);
    auto keeper = vesktest::loadPlugin();
    for (int channels : layouts)
    {
        auto plugin = openInstance (channels, 44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        juce::Random random (7 * channels);

        AudioThread audio (*plugin, channels, 512, 40 + channels, true);
        for (int round = 0; round < 6; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->setTopLeftPosition (20 * round, 20);
            editor->addToDesktop (0);
            editor->setVisible (true);
            if (round == 5)
                continue; // closed at once

            EXPECT_TRUE (pumpUntil ([&] { return editor->isShowing() && editor->getWidth() == 760 && editor->getHeight() == 500; }))
                << "round " << round << ": " << editor->getWidth() << " x " << editor->getHeight();
            // Open for a few of the editor's frames, with the user busy too;
            // the audio thread must not wait for any of it.
            for (int step = 0; step < 4; ++step)
            {
                const auto index = random.nextInt (bypass + 1);
                plugin->getParameters()[index]->setValueNotifyingHost (randomValue (random, index));
                EXPECT_TRUE (audio.waitForBlocks (10)) << "round " << round;
                juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
            }
        }
        EXPECT_TRUE (audio.waitForBlocks (10));
        audio.stop();
        EXPECT_EQ (audio.nonFiniteBlocks.load(), 0);

        Feeder feeder (channels, 512, 5);
        expectLatencyOfCurrentResolution (*plugin, feeder, "after the editor rounds");
    }
}
