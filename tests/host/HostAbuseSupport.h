#pragma once

// What the abuse tests need around a hosted instance: layouts, the hop of
// each resolution, noisy blocks with a finiteness check, the latency as the
// host sees it, an audio thread of its own and a watchdog.
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace abuse
{
// Host indices of the parameters; the framework's bypass comes last.
enum { dynamicthresh, staticthresh, spreadwidth, quantization, speed, mdctsize, lossp, lossq, bias, curve, mix, ratio, sticktoggle, bypass };
constexpr int numPluginParameters = 13;
constexpr int numResolutions = 12;

// The hop of a resolution's choice index; index 0, the empty choice, runs hop 4.
constexpr int hopAt (int resolution) { return resolution <= 1 ? 4 : 2 << resolution; }
inline int resolutionOf (float normalised) { return juce::roundToInt (normalised * (numResolutions - 1)); }
inline float normalisedResolution (int resolution) { return (float) resolution / (numResolutions - 1); }

juce::AudioProcessor::BusesLayout layoutOf (int channels);

// Loads the bundle with a mono or stereo layout and activates it.
std::unique_ptr<juce::AudioPluginInstance> openInstance (int channels, double sampleRate, int maxBlock);

// Random test values: an end of the range now and then, for the resolution
// a choice index (the empty choice included).
float randomValue (juce::Random& random, int parameter);

// Fills blocks with noise at a random level (silence now and then) and checks
// what comes back.
class Feeder
{
public:
    Feeder (int channels, int maxBlock, juce::int64 seed);

    // Processes n samples (n <= maxBlock); true when every output is finite.
    bool process (juce::AudioPluginInstance& plugin, int n);
    // Whether the last block came back exactly as it went in.
    bool passedThrough() const;

    juce::Random random;
    juce::AudioBuffer<float> input, buffer;
    int lastSize = 0;

private:
    juce::MidiBuffer midi;
};

// The latency the host holds once the framework's message thread has passed
// the plug-in's report on; waits (bounded) for the expected value.
int settledLatency (juce::AudioPluginInstance& plugin, int expected);

// Whether windows can be shown; also makes the errors that the X server
// reports for the framework's windows without a window manager harmless.
bool displayAvailable();

// Runs the message loop until the condition holds or the time is up.
bool pumpUntil (const std::function<bool()>& condition, int milliseconds = 5000);

// A host's audio thread: blocks of random size with noise, and optionally
// random parameter changes between them, until stopped (or a bound).
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& plugin, int channels, int maxBlock, juce::int64 seed, bool changeParameters);
    ~AudioThread();

    void stop();
    // Waits (pumping the message loop) until n more blocks went through.
    bool waitForBlocks (long n);

    std::atomic<long> blocks { 0 };
    std::atomic<long> nonFiniteBlocks { 0 };

private:
    void run();

    juce::AudioPluginInstance& plugin;
    Feeder feeder;
    int maxBlock;
    bool changeParameters;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

// Aborts the run with a message when a test has not finished in time.
class Watchdog
{
public:
    explicit Watchdog (int seconds);
    ~Watchdog();

private:
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;
    std::thread thread;
};
} // namespace abuse
