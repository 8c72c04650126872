// What the audio thread calls inside processBlock, counted: heap allocations,
// locks, draws from the C generator and system calls. In steady state, with
// every setting but the resolution changing between blocks, there must be no
// allocation, no lock, no draw from the C generator (glibc's takes a lock; the
// engine has a generator of its own) and no system call. A change of
// resolution re-prepares the engine on the audio thread; what that costs is
// printed.
#include "CallCounters.h"
#include "SyscallTrap.h"

#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

namespace
{
using namespace ParamIndex;

constexpr int maxBlock = 4096;
constexpr int numResolutions = 12;

// Stands for the host's wrapper, which listens to the processor: with a
// listener, a latency report takes the framework's listener lock.
struct WrapperStandIn : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// A prepared processor whose blocks are run by hand, as an audio thread runs them.
struct Instance
{
    explicit Instance (int channels) : buffer (channels, maxBlock)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
        processor.addListener (&listener);
        processor.prepareToPlay (44100.0, maxBlock);
    }

    ~Instance() { processor.removeListener (&listener); }

    void set (int index, float normalised) { processor.info[index].parameter->setValue (normalised); }
    void setResolution (int resolution) { set (mdctsize, (float) resolution / (numResolutions - 1)); }

    // Any setting but the resolution, ends of the ranges included.
    void changeSettings (juce::Random& random)
    {
        for (int k = random.nextInt (4); k >= 0; --k)
        {
            auto index = random.nextInt (numParameters - 1);
            index += index >= mdctsize ? 1 : 0;
            const auto pick = random.nextInt (6);
            set (index, pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat());
        }
    }

    // Noise in, one block through, counted; the input is made before counting.
    rtcount::Counts block (int n, juce::Random& random)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
        rtcount::start();
        processor.processBlock (view, midi);
        const auto counts = rtcount::stop();
        for (int c = 0; c < view.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                finite = finite && std::isfinite (view.getSample (c, i));
        return counts;
    }

    // The block that re-prepares for the resolution, then two frames.
    void warmUp (int resolution, juce::Random& random)
    {
        setResolution (resolution);
        for (long done = 0; done < 4L * resolutionSizes[(size_t) resolution] + maxBlock; done += maxBlock)
            block (maxBlock, random);
    }

    VeskAudioProcessor processor;
    WrapperStandIn listener;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    bool finite = true;
};

int randomBlockSize (juce::Random& random)
{
    const int sizes[] = { 1, 7, 64, 511, maxBlock };
    return random.nextBool() ? sizes[random.nextInt (5)] : random.nextInt ({ 1, maxBlock + 1 });
}
} // namespace

// The counters see what they are meant to see, so their zeros mean something.
TEST (RealTimeSafety, CountersSeeAllocationsLocksAndDraws)
{
    std::mutex mutex;
    rtcount::start();
    auto p = std::make_unique<int> (1);
    void* raw = rtcount::countsMalloc() ? std::malloc (100) : nullptr;
    mutex.lock();
    mutex.unlock();
    const auto draw = std::rand();
    const auto counts = rtcount::stop();
    std::free (raw);

    EXPECT_EQ (counts.allocations, rtcount::countsMalloc() ? 2 : 1);
    EXPECT_GE (counts.bytes, (long) sizeof (int));
    EXPECT_EQ (counts.locks, 1);
    EXPECT_EQ (counts.randomDraws, 1);
    EXPECT_GE (draw, 0);
}

TEST (RealTimeSafety, SteadyStateBlocksAllocateNothingAndTakeNoLock)
{
    std::printf ("steady state, every setting but the resolution changing:\n");
    for (int channels : { 1, 2 })
        for (int resolution = 0; resolution < numResolutions; ++resolution)
        {
            Instance instance (channels);
            juce::Random random (resolution + 100 * channels);
            instance.warmUp (resolution, random);

            rtcount::Counts total;
            long samples = 0;
            for (int b = 0; b < 120; ++b)
            {
                instance.changeSettings (random);
                const auto n = randomBlockSize (random);
                total += instance.block (n, random);
                samples += n;
            }
            const auto frames = samples / resolutionSizes[(size_t) resolution];
            EXPECT_EQ (total.allocations, 0) << channels << " ch, resolution " << resolution << ", " << total.bytes << " bytes";
            EXPECT_EQ (total.locks, 0) << channels << " ch, resolution " << resolution;
            EXPECT_EQ (total.randomDraws, 0) << channels << " ch, resolution " << resolution;
            EXPECT_TRUE (instance.finite);
            std::printf ("  %d ch, resolution %2d (hop %4d): %ld allocations (%ld bytes), %ld locks, "
                         "%ld draws from the C generator in %ld frames\n",
                         channels, resolution, resolutionSizes[(size_t) resolution], total.allocations, total.bytes,
                         total.locks, total.randomDraws, frames);
        }
}

// Not asserted: a change of resolution re-prepares the engine inside the
// block, which allocates, and the latency report takes the listener lock.
TEST (RealTimeSafety, ResolutionChangesAsMeasured)
{
    for (int channels : { 1, 2 })
    {
        Instance instance (channels);
        juce::Random random (channels);
        std::printf ("%d ch, a change of resolution (the block that re-prepares and the next):\n", channels);
        const int path[] = { 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 11, 8 };
        int from = 9; // prepareToPlay prepares hop 1024
        for (int to : path)
        {
            instance.setResolution (to);
            auto counts = instance.block (512, random);
            counts += instance.block (512, random);
            std::printf ("  hop %4d -> %4d: %5ld allocations, %8ld bytes, %ld locks\n", resolutionSizes[(size_t) from],
                         resolutionSizes[(size_t) to], counts.allocations, counts.bytes, counts.locks);
            from = to;
        }
        EXPECT_TRUE (instance.finite);
    }
}

TEST (RealTimeSafety, SteadyStateMakesNoSystemCall)
{
    if (! syscalltrap::supported())
        GTEST_SKIP() << "sanitizer runtimes make system calls of their own";

    // The trap itself: a system call in the work is seen.
    const auto probe = syscalltrap::run ([] { return (long) syscall (SYS_getpid); }, 5000);
    if (probe.problem == "seccomp filter refused")
        GTEST_SKIP() << "this system does not allow a seccomp filter";
    ASSERT_TRUE (probe.ran) << probe.problem;
    ASSERT_EQ (probe.calls, 1);
    EXPECT_EQ (probe.numbers[0], SYS_getpid);

    // Instances warmed up here; the child runs their steady state with the
    // kernel closed to it.
    std::vector<std::unique_ptr<Instance>> instances;
    for (int channels : { 1, 2 })
        for (int resolution : { 0, 3, 8, 11 })
        {
            instances.push_back (std::make_unique<Instance> (channels));
            juce::Random random (resolution);
            instances.back()->warmUp (resolution, random);
        }

    const auto report = syscalltrap::run ([&] {
        juce::Random random (9);
        long blocks = 0;
        for (auto& instance : instances)
            for (int b = 0; b < 60; ++b, ++blocks)
            {
                instance->changeSettings (random);
                instance->block (randomBlockSize (random), random);
            }
        return blocks;
    }, 60000);

    ASSERT_TRUE (report.ran) << report.problem;
    EXPECT_EQ (report.result, (long) instances.size() * 60);
    std::string numbers;
    for (auto n : report.numbers)
        numbers += std::to_string (n) + " ";
    EXPECT_EQ (report.calls, 0) << "system call numbers: " << numbers;
}
