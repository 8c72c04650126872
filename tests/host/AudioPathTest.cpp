// The plug-in as an effect in a host: latency, neutral pass-through, mix,
// bypass and the gate acting on a real signal.
#include "PluginHost.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
enum { dynamicthresh, staticthresh, spreadwidth, quantization, speed, mdctsize, lossp, lossq, bias, curve, mix, ratio, sticktoggle, bypass };

struct HostedPlugin
{
    // Defaults to 44.1 kHz and 512-sample blocks; when loading fails, plugin stays null and is
    // never prepared, so each test must assert it before calling anything else.
    explicit HostedPlugin (double rate = 44100.0, int block = 512) : sampleRate (rate), blockSize (block)
    {
        plugin = vesktest::loadPlugin (rate, block);
        if (plugin != nullptr)
            plugin->prepareToPlay (rate, block);
    }
    ~HostedPlugin()
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    // Indexes the hosted parameter list in the order of the enum above; notifying the host is the
    // path host automation takes.
    void set (int index, float normalised) { plugin->getParameters()[index]->setValueNotifyingHost (normalised); }

    // Zeroes the four settings under which the output should be the input delayed by the latency,
    // as the neutral pass-through test checks; every other parameter stays at its default.
    void setNeutral()
    {
        set (dynamicthresh, 0.0f);
        set (staticthresh, 0.0f);
        set (quantization, 0.0f);
        set (lossp, 0.0f);
    }

    // Runs the signal through in blocks of blockSize; returns the output.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input)
    {
        // Processing happens in place on a copy, so the caller's input stays intact for
        // comparison.
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const auto n = std::min (blockSize, input.getNumSamples() - start);
            // A view onto output's own channels starting at start, so processBlock writes straight
            // into output; the last block may be short, e.g. 44100 samples give 86 blocks of 512
            // and one of 68.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
            plugin->processBlock (block, midi);
        }
        // Runs the message loop for 20 ms so anything the plug-in posts to the message thread,
        // such as a new latency, arrives before the caller reads it.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return output;
    }

    double sampleRate;
    int blockSize;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

// Uniform noise in [-level, level); a fixed seed makes every call with the same arguments produce
// the same signal.
juce::AudioBuffer<float> noise (int channels, int samples, float level, int seed = 1)
{
    juce::AudioBuffer<float> b (channels, samples);
    juce::Random random (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, level * (2.0f * random.nextFloat() - 1.0f));
    return b;
}

// Largest difference between out and in shifted right by delay, with zeros before delay; sizes
// come from in, so out needs at least as many channels and samples.
float maxDelayedError (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int delay)
{
    float worst = 0.0f;
    for (int c = 0; c < in.getNumChannels(); ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
        {
            const auto expected = i >= delay ? in.getSample (c, i - delay) : 0.0f;
            worst = std::max (worst, std::abs (out.getSample (c, i) - expected));
        }
    return worst;
}
} // namespace

TEST (AudioPath, LatencyFollowsTheResolution)
{
    HostedPlugin host;
    ASSERT_NE (host.plugin, nullptr);
    EXPECT_EQ (host.plugin->getLatencySamples(), 0);
    host.process (noise (2, 512, 0.1f));
    // The latency is only reported once a block has been processed, and the default resolution
    // gives 1024.
    EXPECT_EQ (host.plugin->getLatencySamples(), 1024);

    // Covers the twelve resolution choices as normalised index/11, then 8 again to move back down
    // from the largest.
    for (int index : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 8 })
    {
        host.set (mdctsize, (float) index / 11.0f);
        host.process (noise (2, 512, 0.1f));
        // Worked: index 0 and 1 give hop 4, index 5 gives 64, index 8 gives 512 (latency 1024),
        // index 11 gives 4096.
        const int hop = index == 0 ? 4 : 4 << (index - 1);
        EXPECT_EQ (host.plugin->getLatencySamples(), 2 * hop) << index;
    }
}

TEST (AudioPath, NeutralSettingsDelayTheInputByTheLatency)
{
    struct Case { int channels; float mixValue; float tolerance; };
    // With mix at 0 only the dry signal remains, so the comparison must be exact; the wet paths
    // allow rounding error.
    const Case cases[] = { { 2, 1.0f, 2e-6f }, { 2, 0.5f, 2e-6f }, { 2, 0.0f, 0.0f }, { 1, 1.0f, 2e-6f } };
    for (const auto& c : cases)
    {
        HostedPlugin host;
        ASSERT_NE (host.plugin, nullptr);
        if (c.channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            // The layout is changed between release and a fresh prepare, since a prepared instance
            // may not accept it.
            host.plugin->releaseResources();
            ASSERT_TRUE (host.plugin->setBusesLayout (mono));
            host.plugin->prepareToPlay (host.sampleRate, host.blockSize);
        }
        host.setNeutral();
        host.set (mix, c.mixValue);
        const auto input = noise (c.channels, 44100, 0.5f);
        const auto output = host.process (input);
        const auto latency = host.plugin->getLatencySamples();
        EXPECT_EQ (latency, 1024);
        EXPECT_LE (maxDelayedError (input, output, latency), c.tolerance) << c.channels << " " << c.mixValue;
    }
}

TEST (AudioPath, BypassPassesTheInputUndelayed)
{
    HostedPlugin host;
    ASSERT_NE (host.plugin, nullptr);
    host.process (noise (2, 2048, 0.3f));
    host.set (bypass, 1.0f);
    // Refreshes the noise seed; 168 then uses seed 7 so the checked signal differs from the ones
    // before it.
    host.process (noise (2, 512, 0.3f)); // the bypass reaches the plug-in with this block
    const auto input = noise (2, 4096, 0.3f, 7);
    const auto output = host.process (input);
    // Zero delay and zero tolerance: bypass must output the input bit for bit, without the
    // latency.
    EXPECT_EQ (maxDelayedError (input, output, 0), 0.0f);
}

// A 1 kHz sine at -6 dBFS over white noise at -60 dBFS, with a flat static
// threshold between the two: the noise floor drops, the sine stays.
TEST (AudioPath, GateRemovesTheNoiseFloorAndKeepsTheSine)
{
    HostedPlugin host;
    ASSERT_NE (host.plugin, nullptr);
    host.set (dynamicthresh, 0.0f);
    host.set (curve, 0.0f);
    host.set (staticthresh, 0.77f); // flat threshold near -30 dB in coefficient power

    const int length = 4 * 44100;
    // Uniform noise of amplitude a has RMS a/√3, so √3·0.001 gives RMS 0.001.
    auto input = noise (2, length, std::sqrt (3.0f) * 0.001f); // RMS 0.001: -60 dBFS
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            input.addSample (c, i, 0.5f * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 44100.0));
    const auto output = host.process (input);

    // Power spectra of one second from the settled middle of the signal.
    constexpr int order = 15, size = 1 << order;
    // 2^15 = 32768 samples, Hann-windowed at 197; the transform needs a buffer of twice that, and
    // magnitudes land in the first half.
    juce::dsp::FFT fft (order);
    auto spectrum = [&] (const juce::AudioBuffer<float>& b, int start) {
        std::vector<float> data (2 * size, 0.0f);
        for (int i = 0; i < size; ++i)
        {
            const auto w = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) size);
            data[(size_t) i] = w * b.getSample (0, start + i);
        }
        fft.performFrequencyOnlyForwardTransform (data.data());
        return data;
    };
    const auto latency = host.plugin->getLatencySamples();
    const auto in = spectrum (input, 44100);
    // The output window is shifted by the latency so both spectra cover the same stretch of
    // signal.
    const auto out = spectrum (output, 44100 + latency);
    const auto binHz = 44100.0 / size;

    auto bandPowerDb = [&] (const std::vector<float>& s, double lowHz, double highHz) {
        double sum = 0.0;
        // Bin range by truncation: with binHz ≈ 1.346, 980–1020 Hz is bins 728 to 757 and 8–18 kHz
        // is bins 5944 to 13374.
        for (int k = (int) (lowHz / binHz); k <= (int) (highHz / binHz); ++k)
            sum += (double) s[(size_t) k] * s[(size_t) k];
        // The tiny offset keeps log10 finite if a band is entirely silent.
        return 10.0 * std::log10 (sum + 1e-30);
    };
    const auto sineIn = bandPowerDb (in, 980.0, 1020.0);
    const auto sineOut = bandPowerDb (out, 980.0, 1020.0);
    // Gating the bins around the sine frame by frame leaves products close to
    // it; well away from it only the noise was there, and it goes.
    const auto floorIn = bandPowerDb (in, 8000.0, 18000.0);
    const auto floorOut = bandPowerDb (out, 8000.0, 18000.0);
    std::cout << "sine " << sineIn << " -> " << sineOut << " dB, floor " << floorIn << " -> " << floorOut << " dB\n";

    EXPECT_NEAR (sineOut, sineIn, 1.0);
    EXPECT_LT (floorOut, floorIn - 25.0); // about 33 dB here
}
