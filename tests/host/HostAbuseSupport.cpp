/*
 * Provides helpers for the host-abuse tests: equal mono or stereo layouts, an opened and activated
 * instance, random parameter values, noisy blocks checked for finite output or exact pass-through,
 * a message loop pumped until a condition holds, a host-like audio thread and a watchdog. Feeder
 * keeps its noise input apart from the processed buffer, and lastSize ties process to
 * passedThrough, so passedThrough only means something after a process call. AudioThread owns a
 * Feeder and draws block sizes and automation from the Feeder's Random. Its atomic counters are
 * read by the main thread, which keeps pumping the message loop while it waits. Watchdog's thread
 * sleeps on a condition variable that its destructor signals.
 */
#include "HostAbuseSupport.h"

#include "PluginHost.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
#include <X11/Xlib.h>

#include <dlfcn.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace abuse
{
// Any count other than 1 gives stereo, so 2 and 6 both give stereo; input and output get the same
// set, one bus each.
juce::AudioProcessor::BusesLayout layoutOf (int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return layout;
}

// Returns empty when loading fails or the layout is refused, and adds a test failure only for the
// refusal; the layout is set before prepareToPlay so activation runs with it.
std::unique_ptr<juce::AudioPluginInstance> openInstance (int channels, double sampleRate, int maxBlock)
{
    auto plugin = vesktest::loadPlugin (sampleRate, maxBlock);
    if (plugin == nullptr)
        return {};
    if (! plugin->setBusesLayout (layoutOf (channels)))
    {
        ADD_FAILURE() << "layout with " << channels << " channels refused";
        return {};
    }
    plugin->prepareToPlay (sampleRate, maxBlock);
    return plugin;
}

// One draw in eight gives 0 and one gives 1; otherwise the resolution gets a choice index, e.g.
// nextInt gives 5, so 5 / 11 ≈ 0.4545, which resolutionOf rounds back to 5.
float randomValue (juce::Random& random, int parameter)
{
    const auto pick = random.nextInt (8);
    if (pick == 0)
        return 0.0f;
    if (pick == 1)
        return 1.0f;
    if (parameter == mdctsize)
        return normalisedResolution (random.nextInt (numResolutions));
    if (parameter == sticktoggle || parameter == bypass)
        return random.nextBool() ? 1.0f : 0.0f;
    return random.nextFloat();
}

Feeder::Feeder (int channels, int maxBlock, juce::int64 seed)
    : random (seed), input (channels, maxBlock), buffer (channels, maxBlock)
{
}

// A level draw of u = 0.5 gives 0.5 * 72 - 60 = -24 dB, a gain of about 0.063; one block in six is
// silent.
bool Feeder::process (juce::AudioPluginInstance& plugin, int n)
{
    // Mostly noise at -60 to +12 dBFS, silence now and then.
    const auto level = random.nextInt (6) == 0 ? 0.0f : std::pow (10.0f, (random.nextFloat() * 72.0f - 60.0f) / 20.0f);
    for (int c = 0; c < input.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            input.setSample (c, i, level * (2.0f * random.nextFloat() - 1.0f));

    lastSize = n;
    // A view of the first n samples of buffer, with no allocation; input stays untouched so
    // passedThrough can compare against it.
    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
    for (int c = 0; c < input.getNumChannels(); ++c)
        block.copyFrom (c, 0, input, c, 0, n);
    plugin.processBlock (block, midi);

    // Stops at the first non-finite sample; lastSize is already set, so passedThrough still covers
    // this block.
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (block.getSample (c, i)))
                return false;
    return true;
}

// Uses exact equality over lastSize samples; before any process call lastSize is 0 and the result
// is true.
bool Feeder::passedThrough() const
{
    for (int c = 0; c < input.getNumChannels(); ++c)
        for (int i = 0; i < lastSize; ++i)
            if (buffer.getSample (c, i) != input.getSample (c, i))
                return false;
    return true;
}

bool displayAvailable()
{
#if JUCE_LINUX
    // Some atoms the framework sets on its windows exist only with a window
    // manager; the default handler would end the process on the refusal.
    static const bool handlerSet = [] {
        // The initialiser runs once per process; if the library or the symbol is missing,
        // displayAvailable reports no display on every call.
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        auto setErrorHandler = x11 != nullptr ? (XErrorHandler (*) (XErrorHandler)) dlsym (x11, "XSetErrorHandler") : nullptr;
        if (setErrorHandler != nullptr)
            setErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        return setErrorHandler != nullptr;
    }();
    return handlerSet && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
#else
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
#endif
}

// The condition is tested before the deadline, so a condition that already holds returns true at
// once; otherwise the loop runs in 2 ms slices.
bool pumpUntil (const std::function<bool()>& condition, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

// The pumpUntil result is ignored; the current value is returned either way, so the caller reports
// the actual latency after at most 5 s.
int settledLatency (juce::AudioPluginInstance& plugin, int expected)
{
    pumpUntil ([&] { return plugin.getLatencySamples() == expected; }, 5000);
    return plugin.getLatencySamples();
}

AudioThread::AudioThread (juce::AudioPluginInstance& p, int channels, int maxBlockSize, juce::int64 seed, bool changes)
    : plugin (p), feeder (channels, maxBlockSize, seed), maxBlock (maxBlockSize), changeParameters (changes)
{
    // thread is the last member, so every other member is ready before run starts.
    thread = std::thread ([this] { run(); });
}

AudioThread::~AudioThread()
{
    stop();
}

void AudioThread::stop()
{
    // run sees the flag at its next loop check; a second call does nothing, because thread is no
    // longer joinable after the join.
    stopping = true;
    if (thread.joinable())
        thread.join();
}

void AudioThread::run()
{
    // Bounded: a stuck main thread must not leave this running for ever.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (120);
    auto& random = feeder.random;
    const auto& parameters = plugin.getParameters();
    while (! stopping && std::chrono::steady_clock::now() < end)
    {
        // Host automation: a few parameters, now and then the resolution.
        if (changeParameters && random.nextInt (4) == 0)
            for (int k = random.nextInt (4); k >= 0; --k)
            {
                // nextInt (13) gives 0 to 12, so bypass (13) is never automated here, and setValue
                // does not notify the host.
                const auto index = random.nextInt (numPluginParameters);
                parameters[index]->setValue (randomValue (random, index));
            }

        // Range ends are exclusive: one block in four has 1 to 7 samples, the rest 1 to maxBlock.
        const auto n = random.nextInt (4) == 0 ? random.nextInt ({ 1, 8 }) : random.nextInt ({ 1, maxBlock + 1 });
        if (! feeder.process (plugin, n))
            ++nonFiniteBlocks;
        ++blocks;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
}

bool AudioThread::waitForBlocks (long n)
{
    // The target is relative to the count at the call, and the wait uses the default 5000 ms.
    const auto target = blocks.load() + n;
    return pumpUntil ([&] { return blocks.load() >= target; });
}

Watchdog::Watchdog (int seconds)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test != nullptr ? std::string (test->test_suite_name()) + "." + test->name() : "test";
    thread = std::thread ([this, seconds, name] {
        std::unique_lock<std::mutex> lock (mutex);
        // The predicate covers a destructor signal that arrives before the wait starts; on timeout
        // the whole process aborts.
        if (! finishedSignal.wait_for (lock, std::chrono::seconds (seconds), [this] { return finished; }))
        {
            std::fprintf (stderr, "%s: still running after %d s, a call blocks\n", name.c_str(), seconds);
            std::abort();
        }
    });
}

Watchdog::~Watchdog()
{
    {
        // finished is set under the mutex so the waiter cannot miss it between its check and its
        // sleep.
        const std::lock_guard<std::mutex> lock (mutex);
        finished = true;
    }
    finishedSignal.notify_one();
    thread.join();
}
} // namespace abuse
