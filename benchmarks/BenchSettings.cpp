/*
 * Helpers shared by the benchmarks: the hops to run, engine fields set as the processor's defaults
 * would set them, seeded white noise, a per-thread CPU clock and a count of usable cores.
 * applyDefaultSettings writes the engine's fields directly and sizes each channel's tilt from
 * engine.hop, so it must run after prepare.
 */
#include "BenchSettings.h"

#include <cmath>
#include <ctime>
#include <random>
#include <thread>
#ifndef _WIN32
#include <sched.h>
#endif

namespace vesk::bench
{
const std::vector<int>& allHops()
{
    // Built once on first call and shared by every caller: powers of two from 4 to 4096.
    static const std::vector<int> hops { 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096 };
    return hops;
}

void applyDefaultSettings (SpectralGate& engine)
{
    // Dynamic threshold 0.5: a = 0.7, gain a * 10^(4a - 1), about 44.167.
    const auto a = (float) (0.5 * 1.4);
    engine.dynGain = a * (float) std::pow (10.0, (double) (4.0f * a - 1.0f));
    engine.staticGain = std::pow (10.0f, -22.0f);
    engine.kernel = { 0.0f, 0.25f, 0.5f, 0.25f, 0.0f };
    engine.kernelLength = 5;
    engine.halfWidth = 2;
    engine.quantStep = 0.0f;
    engine.responseSpeed = 0.0f;
    engine.curveAmount = 1.0f;
    engine.wetMix = 1.0f;
    engine.gateRatio = 100.0f;
    engine.pEnter = 0.0f;
    engine.pLeave = 0.0f;
    engine.frozen = false;

    // Bias 0 tilts every bin by 10^-2.
    for (auto& channel : engine.channels)
        channel.tilt.assign ((size_t) engine.hop, 0.01f);
    engine.lastBias = 0.0f;
    engine.biasCleared = false;
}

std::vector<std::vector<float>> whiteNoise (int numSamples, std::uint32_t seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<std::vector<float>> noise ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
    for (auto& channel : noise)
        for (auto& sample : channel)
            sample = uniform (generator);
    return noise;
}

double threadCpuSeconds()
{
    timespec t {};
    // Counts only this thread's CPU time, so waiting and other threads don't enter the figures.
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

int coreCount()
{
#ifdef _WIN32
    return (int) std::thread::hardware_concurrency();
#else
    cpu_set_t set;
    CPU_ZERO (&set);
    // The affinity mask may allow fewer cores than the machine has; hardware_concurrency is the
    // fallback, and it can return 0 when the count is unknown.
    if (sched_getaffinity (0, sizeof (set), &set) == 0)
        return CPU_COUNT (&set);
    return (int) std::thread::hardware_concurrency();
#endif
}
} // namespace vesk::bench
