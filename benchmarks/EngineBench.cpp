// Streams stereo 44.1 kHz white noise through the engine, with the settings
// of the processor's default parameters, at every hop; beside it the bare
// transform pair of the same hop, so the share of the per-bin work shows.

#include "BenchSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace
{
using namespace vesk;

// 128 blocks of 512, so readPos wraps to exactly 0 and no block copy runs past the end of a
// channel.
constexpr int noiseLength = 1 << 16;

// Seconds of audio per second of CPU, and CPU time per sample of the stereo
// stream (both channels together; shown in seconds with a prefix, e.g. ns).
void setCounters (benchmark::State& state, double samplesPerIteration)
{
    // Stream samples processed. Counter::kIsRate divides by the run's CPU time, so 1e6 iterations
    // of 512 samples in 1 s give RTF = 512e6 / 44100 ≈ 11610. kInvert turns samples per second
    // into seconds per sample: 1 / 512e6 ≈ 1.95 ns.
    const double samples = (double) state.iterations() * samplesPerIteration;
    state.counters["RTF"] = benchmark::Counter (samples / (double) bench::sampleRate, benchmark::Counter::kIsRate);
    state.counters["time/sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void engineStream (benchmark::State& state)
{
    const int hop = (int) state.range (0);
    const auto noise = bench::whiteNoise (noiseLength, 1);

    SpectralGate engine;
    engine.prepare (hop, bench::sampleRate, bench::numChannels);
    bench::applyDefaultSettings (engine);

    std::vector<std::vector<float>> block ((size_t) bench::numChannels, std::vector<float> (bench::blockSize));
    // streamBlock takes these raw pointers; they stay valid because block's vectors are never
    // resized. There are two entries, matching numChannels.
    float* pointers[bench::numChannels] = { block[0].data(), block[1].data() };
    int readPos = 0;

    // Flushes denormals for this scope, so decaying tails in the overlap-add don't drop into slow
    // arithmetic and skew the timing.
    juce::ScopedNoDenormals noDenormals;

    // streamBlock processes block in place, so each call first copies fresh noise over the last
    // output. readPos steps through the noise; for example, 65024 + 512 wraps to 0.
    const auto nextBlock = [&]
    {
        for (int c = 0; c < bench::numChannels; ++c)
            std::copy_n (noise[(size_t) c].data() + readPos, bench::blockSize, block[(size_t) c].data());
        readPos = (readPos + bench::blockSize) % noiseLength;
        engine.streamBlock (pointers, bench::blockSize);
    };

    // Fill the rings and the overlap-add before timing.
    for (int done = 0; done < 4 * engine.frameLength + bench::blockSize; done += bench::blockSize)
        nextBlock();

    for (auto _ : state)
    {
        nextBlock();
        // Keeps the compiler from treating the processed buffers as unused and removing the work.
        benchmark::DoNotOptimize (block[0].data());
        benchmark::DoNotOptimize (block[1].data());
        benchmark::ClobberMemory();
    }

    setCounters (state, bench::blockSize);
}

// One frame of every channel per iteration: forward and inverseAdd, nothing
// else; hop samples of the stream.
void transformPair (benchmark::State& state)
{
    const int hop = (int) state.range (0);
    // n = 2 * hop is the frame length; for example, hop 512 gives a 1024-sample frame. Each input
    // ring holds exactly one frame of noise and is never changed.
    const int n = 2 * hop;
    const auto noise = bench::whiteNoise (n, 2);

    Mdct mdct (n);
    std::vector<std::vector<float>> inputRings (noise.begin(), noise.end());
    std::vector<std::vector<float>> outputRings ((size_t) bench::numChannels, std::vector<float> ((size_t) n));
    std::vector<std::vector<float>> coefficients ((size_t) bench::numChannels, std::vector<float> ((size_t) hop));
    int start = 0;

    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        for (int c = 0; c < bench::numChannels; ++c)
        {
            mdct.forward (inputRings[(size_t) c].data(), start, coefficients[(size_t) c].data());
            mdct.inverseAdd (coefficients[(size_t) c].data(), outputRings[(size_t) c].data(), start);
        }
        // Frames start at 0 and at hop in turn, half-frame steps through an n-sample ring as in a
        // stream, so each iteration stands for hop new samples.
        start = start == 0 ? hop : 0;
        benchmark::DoNotOptimize (outputRings[0].data());
        benchmark::DoNotOptimize (outputRings[1].data());
        benchmark::ClobberMemory();
    }

    setCounters (state, hop);
}

// The console report, then a table of both benchmarks side by side.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    // Collects figures for the summary. Median aggregates win over single iteration runs, and
    // other aggregates such as mean or stddev are skipped. With repetitions, the median overwrites
    // the iteration figures of the same key and later iteration runs for that key are ignored.
    // Without repetitions, the last iteration run stands.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration;
            if (! median && ! single)
                continue;

            // Keyed by benchmark name, then by its argument string, for example engine, then
            // hop:512.
            auto& figures = results[run.run_name.function_name][run.run_name.args];
            if (single && figures.fromMedian)
                continue;
            figures.fromMedian = median;
            figures.rtf = counter (run, "RTF");
            // The counter holds seconds per sample; multiplying by 1e9 gives ns.
            figures.nsPerSample = counter (run, "time/sample") * 1.0e9;
        }
        ConsoleReporter::ReportRuns (runs);
    }

    void Finalize() override
    {
        auto& out = GetOutputStream();
        const auto& engine = results["engine"];
        const auto& pair = results["transform_pair"];
        if (engine.empty())
            return;

        char line[256];
        out << "\nStereo 44.1 kHz white noise, default settings, blocks of " << bench::blockSize << " samples\n";
        std::snprintf (line, sizeof (line), "%6s %12s %14s %12s %14s %12s\n", "hop", "engine RTF", "engine ns/smp",
                       "pair RTF", "pair ns/smp", "pair share");
        out << line;

        double slowest = 1.0e300;
        int slowestHop = 0;
        double rtf512 = 0.0;
        for (const int hop : bench::allHops())
        {
            // Same form as the run's args string, made from ArgName("hop") and Arg(hop).
            const auto key = "hop:" + std::to_string (hop);
            const auto e = engine.find (key);
            if (e == engine.end())
                continue;
            const auto p = pair.find (key);
            const bool havePair = p != pair.end();
            std::snprintf (line, sizeof (line), "%6d %12.1f %14.2f %12.1f %14.2f %11.1f%%\n", hop, e->second.rtf,
                           e->second.nsPerSample, havePair ? p->second.rtf : 0.0, havePair ? p->second.nsPerSample : 0.0,
                           havePair ? 100.0 * p->second.nsPerSample / e->second.nsPerSample : 0.0);
            out << line;
            if (e->second.rtf < slowest)
            {
                slowest = e->second.rtf;
                slowestHop = hop;
            }
            if (hop == 512)
                rtf512 = e->second.rtf;
        }

        // Left out when hop 512 was not run.
        if (rtf512 > 0.0)
        {
            std::snprintf (line, sizeof (line), "\nhop 512: %.1fx real time (the processor's aim: 500x) %s\n", rtf512,
                           rtf512 >= 500.0 ? "met" : "NOT met");
            out << line;
        }
        std::snprintf (line, sizeof (line), "slowest hop %d: %.1fx real time (aim: no hop below 60x) %s\n",
                       slowestHop, slowest, slowest >= 60.0 ? "met" : "NOT met");
        out << line;
    }

private:
    struct Figures
    {
        double rtf = 0.0;
        double nsPerSample = 0.0;
        bool fromMedian = false;
    };

    static double counter (const Run& run, const char* name)
    {
        const auto it = run.counters.find (name);
        return it == run.counters.end() ? 0.0 : it->second.value;
    }

    std::map<std::string, std::map<std::string, Figures>> results;
};
} // namespace

int main (int argc, char** argv)
{
    std::printf ("cores: %d (figures are for one core: every benchmark runs on one thread)\n", bench::coreCount());

    for (const int hop : bench::allHops())
    {
        // One benchmark per hop and kind, so filters can pick single hops and the reporter finds
        // them by their hop:N args.
        benchmark::RegisterBenchmark ("engine", engineStream)->ArgName ("hop")->Arg (hop);
        benchmark::RegisterBenchmark ("transform_pair", transformPair)->ArgName ("hop")->Arg (hop);
    }

    benchmark::Initialize (&argc, argv);
    // Fails on any command-line argument that Initialize did not consume.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
