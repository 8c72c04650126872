// Runs the real processor on stereo 44.1 kHz white noise at every frequency
// resolution and prints its real-time factor and the share of one core an
// instance takes; then the cost of one frame of the editor's graph (update
// and paint) with a running engine behind it.

#include "BenchSettings.h"

#include "editor/FrequencyGraph.h"
#include "editor/StickBlinker.h"
#include "processor/VeskAudioProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace vesk;

constexpr int noiseLength = 1 << 16;
// Each figure is the median of 5 rounds, each timed until at least 0.3 s of thread CPU time has
// passed.
constexpr int rounds = 5;
constexpr double secondsPerRound = 0.3;

// Takes a copy so sorting leaves the caller's vector alone. An even count averages the middle two;
// for example, {1, 2, 3, 4} gives 2.5. The vector must not be empty.
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// A processor as a host sets it up: stereo, 44.1 kHz, blocks of 512, with the
// resolution choice set before the first block.
struct RunningProcessor
{
    // Rate and block size are set before prepareToPlay, and the resolution is set through its
    // parameter afterwards. benchmarkProcessor reads engine.hop only after a first processBlock.
    explicit RunningProcessor (int resolutionIndex) : noise (bench::whiteNoise (noiseLength, 3))
    {
        processor.setRateAndBufferSizeDetails (bench::sampleRate, bench::blockSize);
        processor.prepareToPlay (bench::sampleRate, bench::blockSize);
        auto* resolution = processor.info[ParamIndex::mdctsize].parameter;
        // setValue takes a normalised 0..1 value, so the index is first converted through the
        // parameter's range.
        resolution->setValue (resolution->convertTo0to1 ((float) resolutionIndex));
    }

    void processBlock()
    {
        // processBlock works in place on buffer, so fresh noise is copied in before each call.
        // 65536 is 128 blocks, so readPos wraps to exactly 0.
        for (int c = 0; c < bench::numChannels; ++c)
            buffer.copyFrom (c, 0, noise[(size_t) c].data() + readPos, bench::blockSize);
        readPos = (readPos + bench::blockSize) % noiseLength;
        processor.processBlock (buffer, midi);
    }

    VeskAudioProcessor processor;
    std::vector<std::vector<float>> noise;
    juce::AudioBuffer<float> buffer { bench::numChannels, bench::blockSize };
    juce::MidiBuffer midi;
    int readPos = 0;
};

#if JUCE_DSP_USE_STATIC_FFTW
constexpr const char* fftName = "FFTW";
#else
constexpr const char* fftName = "fallback FFT";
#endif

// The bare transform pair of both channels, one frame of each per round
// trip, in ns per sample of the stereo stream: what no processing can save.
double transformPairNsPerSample (int hop)
{
    const int n = 2 * hop;
    const auto noise = bench::whiteNoise (n, 2);
    Mdct mdct (n);
    std::vector<std::vector<float>> rings (noise.begin(), noise.end());
    std::vector<std::vector<float>> outputs ((size_t) bench::numChannels, std::vector<float> ((size_t) n));
    // One coefficient buffer serves both channels, since each forward is consumed at once by its
    // inverseAdd.
    std::vector<float> coefficients ((size_t) hop);
    juce::ScopedNoDenormals noDenormals;

    std::vector<double> figures;
    int start = 0;
    for (int round = 0; round < rounds; ++round)
    {
        long frames = 0;
        const double begin = bench::threadCpuSeconds();
        double elapsed = 0.0;
        do
        {
            // Reading the clock only every 64 frames keeps the cost of reading it out of the
            // figure.
            for (int i = 0; i < 64; ++i)
            {
                for (int c = 0; c < bench::numChannels; ++c)
                {
                    mdct.forward (rings[(size_t) c].data(), start, coefficients.data());
                    mdct.inverseAdd (coefficients.data(), outputs[(size_t) c].data(), start);
                }
                start = start == 0 ? hop : 0;
            }
            frames += 64;
            elapsed = bench::threadCpuSeconds() - begin;
        } while (elapsed < secondsPerRound);
        // Each frame of both channels advances the stream by hop samples. For example, 0.3 s for
        // 100000 frames at hop 512 is 0.3e9 / 5.12e7 ≈ 5.9 ns per sample.
        figures.push_back (elapsed * 1.0e9 / ((double) frames * hop));
    }
    return median (figures);
}

void benchmarkProcessor()
{
    std::printf ("\nProcessor: processBlock, stereo 44.1 kHz white noise, blocks of %d samples, default parameters\n",
                 bench::blockSize);
    std::printf ("(median of %d rounds of about %.1f s CPU; CPU time of the processing thread)\n", rounds,
                 secondsPerRound);
    std::printf ("%6s %6s %10s %14s %14s %14s\n", "index", "hop", "RTF", "core share %", "ns/sample", "us/block");

    double slowest = 1.0e300;
    int slowestHop = 0;
    double rtf512 = 0.0;

    for (int index = 0; index < (int) resolutionSizes.size(); ++index)
    {
        RunningProcessor running (index);
        // Hop and latency are checked after one block, once the resolution has been taken up; the
        // expected latency is one frame, 2 * hop.
        running.processBlock();
        const int hop = running.processor.engine.hop;
        if (hop != resolutionSizes[(size_t) index] || running.processor.getLatencySamples() != 2 * hop)
            std::printf ("index %d: unexpected hop %d / latency %d\n", index, hop,
                         running.processor.getLatencySamples());

        // Fill the rings and the overlap-add before timing.
        for (int done = 0; done < 4 * running.processor.engine.frameLength; done += bench::blockSize)
            running.processBlock();

        std::vector<double> rtfs;
        for (int round = 0; round < rounds; ++round)
        {
            long blocks = 0;
            const double start = bench::threadCpuSeconds();
            double elapsed = 0.0;
            do
            {
                for (int i = 0; i < 16; ++i)
                    running.processBlock();
                blocks += 16;
                elapsed = bench::threadCpuSeconds() - start;
            } while (elapsed < secondsPerRound);

            // Audio seconds per CPU second. For example, 16000 blocks of 512 are about 185.8 s of
            // audio; done in 0.3 s, that is about 619x.
            rtfs.push_back ((double) blocks * bench::blockSize / (double) bench::sampleRate / elapsed);
        }

        const double rtf = median (rtfs);
        // All derived from the RTF. At 619x: 1e9 / (44100 * 619) ≈ 36.6 ns per sample, 100 / 619 ≈
        // 0.16 % of a core, and 36.6 * 512 / 1000 ≈ 18.7 us per block.
        const double nsPerSample = 1.0e9 / ((double) bench::sampleRate * rtf);
        std::printf ("%6d %6d %10.1f %14.3f %14.2f %14.2f\n", index, hop, rtf, 100.0 / rtf, nsPerSample,
                     nsPerSample * bench::blockSize * 1.0e-3);

        if (rtf < slowest)
        {
            slowest = rtf;
            slowestHop = hop;
        }
        if (hop == 512)
            rtf512 = rtf;
    }

    // If no resolution has hop 512, rtf512 stays 0 and this prints 0.0x and NOT met.
    std::printf ("\nhop 512: %.1fx real time (aim: 500x or more) %s\n", rtf512, rtf512 >= 500.0 ? "met" : "NOT met");
    std::printf ("slowest hop %d: %.1fx real time (aim: no resolution below 60x) %s\n", slowestHop, slowest,
                 slowest >= 60.0 ? "met" : "NOT met");

    const double pair = transformPairNsPerSample (512);
    // Turns the hop 512 RTF back into ns per sample, so it can be set against the pair, which is
    // measured the same way in thread CPU time.
    const double processor = 1.0e9 / ((double) bench::sampleRate * rtf512);
    std::printf ("hop 512: transform pair alone (%s) %.2f ns/sample; the processor costs %.2f times as much\n",
                 fftName, pair, processor / pair);
    std::printf ("(aim: at most 2.5 times the pair on the framework's fallback FFT)\n");
}

// One timer tick of the graph: rebuild the paths from the latest snapshot,
// then paint the whole component into an image as a repaint would.
void benchmarkGraph()
{
    constexpr int warmUpFrames = 30;
    constexpr int frames = 300;
    // About one tick of audio (33 ms at 44.1 kHz) between two frames.
    constexpr int blocksPerFrame = 3;

    std::printf ("\nEditor graph, one frame (update + paint into a 310 x 240 image), engine running between frames\n");
    std::printf ("(into an ARGB image as a Linux window's back buffer with shared memory is, and an RGB one as a\n"
                 " Windows window's is: copying the graph's RGB picture into RGB is a plain copy)\n");
    std::printf ("(median of %d frames; CPU time of the message thread; \"new\": the frames whose tick found a new\n"
                 " publication of the curves, the others redraw nothing and only copy the last picture)\n", frames);
    std::printf ("%6s %10s %6s %10s %10s %10s %10s %10s %8s\n", "bins", "highlight", "into", "update us", "paint us",
                 "frame us", "new us", "mean us", "new %");

    const struct
    {
        int resolutionIndex;
        bool highlight;
        juce::Image::PixelFormat into;
    } cases[] = { { 8, false, juce::Image::ARGB }, { 8, true, juce::Image::ARGB },   { 11, false, juce::Image::ARGB },
                  { 11, true, juce::Image::ARGB }, { 8, false, juce::Image::RGB },   { 11, false, juce::Image::RGB } };

    for (const auto& c : cases)
    {
        RunningProcessor running (c.resolutionIndex);
        // Marks the bias control as hovered in the records the graph reads through controls, so
        // the highlighted drawing is what gets timed.
        running.processor.info[ParamIndex::bias].hovered = c.highlight;

        FrequencyGraph graph;
        graph.setSize (310, 240);
        // The graph reads the same hand-over the running engine publishes to, so new curves arrive
        // between frames as in the editor.
        graph.displayData = running.processor.engine.displayData();
        graph.controls = running.processor.info;
        juce::Image image (c.into, 310, 240, true);

        std::vector<double> updates, paints, totals, fresh;
        for (int frame = 0; frame < warmUpFrames + frames; ++frame)
        {
            for (int b = 0; b < blocksPerFrame; ++b)
                running.processBlock();
            // Read before update, since the tick is what takes the publication; read after it,
            // every frame would look old.
            const bool newCurves = ! graph.displayData->lastPublicationTaken();

            // update alone lies between t0 and t1, and the paint between t1 and t2. The block
            // processing before them is not timed.
            const double t0 = bench::threadCpuSeconds();
            graph.update();
            const double t1 = bench::threadCpuSeconds();
            {
                juce::Graphics g (image);
                graph.paintEntireComponent (g, false);
            }
            const double t2 = bench::threadCpuSeconds();

            // The first 30 frames are run but not recorded.
            if (frame >= warmUpFrames)
            {
                updates.push_back ((t1 - t0) * 1.0e6);
                paints.push_back ((t2 - t1) * 1.0e6);
                totals.push_back ((t2 - t0) * 1.0e6);
                if (newCurves)
                    fresh.push_back ((t2 - t0) * 1.0e6);
            }
        }

        // The mean, unlike the median, carries the cost of the few frames with new curves. For
        // example, 90 frames of 10 us and 10 of 100 us give a median of 10 us but a mean of 19 us.
        double mean = 0.0;
        for (double t : totals)
            mean += t / (double) totals.size();
        std::printf ("%6d %10s %6s %10.1f %10.1f %10.1f %10.1f %10.1f %8.0f\n", running.processor.engine.hop,
                     c.highlight ? "Bias" : "none", c.into == juce::Image::RGB ? "RGB" : "ARGB", median (updates), median (paints), median (totals),
                     fresh.empty() ? 0.0 : median (fresh), mean, 100.0 * (double) fresh.size() / (double) totals.size());
    }
    std::printf ("(aims: at most 500 us a frame at 512 bins, 2000 us at 4096 bins; the \"new\" column is the cost of a\n"
                 " frame that draws new curves)\n");
}

// The stick toggle repaints whenever the engine's stuck state flips, up to
// every 60 ms poll.
void benchmarkStickToggle()
{
    constexpr int paints = 200;
    StickBlinker toggle;
    toggle.setSize (20, 20);
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    std::vector<double> times;
    for (int i = 0; i < paints; ++i)
    {
        // Alternates lit and unlit, so both looks are in the median.
        toggle.lit = (i & 1) != 0;
        const double t0 = bench::threadCpuSeconds();
        {
            juce::Graphics g (image);
            toggle.paintEntireComponent (g, false);
        }
        times.push_back ((bench::threadCpuSeconds() - t0) * 1.0e6);
    }
    std::printf ("\nStick toggle, one paint (lit and unlit in turn): %.1f us (median of %d; CPU time of the message thread)\n",
                 median (times), paints);
}
} // namespace

// With an argument "processor" or "graph", only that part runs.
int main (int argc, char** argv)
{
    // No argument runs every part. "processor" or "graph" runs only that part, and any other word
    // runs none.
    const std::string only = argc > 1 ? argv[1] : "";
    std::printf ("cores: %d (every figure is for one thread on one core)\n", bench::coreCount());

    // The framework's GUI initialiser must exist before any component or image is made, and it
    // stays for the whole run.
    juce::ScopedJuceInitialiser_GUI framework;
    if (only.empty() || only == "processor")
        benchmarkProcessor();
    if (only.empty() || only == "graph")
    {
        benchmarkGraph();
        benchmarkStickToggle();
    }
    // Deletes the framework's shutdown-time singletons while the initialiser is still alive.
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
