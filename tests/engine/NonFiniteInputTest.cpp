#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace vesk;
using namespace vesk::test;

constexpr int hop = 64;
constexpr int n = 2 * hop;

// Values upstream plug-ins do send; the largest float overflows every power.
const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 3.0e38f };

struct NonFiniteInput : ::testing::Test
{
    juce::ScopedNoDenormals noDenormals;

    static void makeEngine (SpectralGate& e)
    {
        e.prepare (hop, 44100.0f, 2);
        setActive (e);
        e.pEnter = e.pLeave = 0.0f; // no stick draws, so engines compare sample for sample
        e.stuck = false;
        e.staticGain = 1.0e-3f;
    }

    static Signal concat (const Signal& a, const Signal& b)
    {
        Signal s = a;
        for (size_t c = 0; c < s.size(); ++c)
            s[c].insert (s[c].end(), b[c].begin(), b[c].end());
        return s;
    }

    static Signal filled (int length, float value) { return Signal (2, std::vector<float> ((size_t) length, value)); }

    static bool finiteFrom (const Signal& s, size_t from)
    {
        for (const auto& ch : s)
            for (size_t i = from; i < ch.size(); ++i)
                if (! std::isfinite (ch[i]))
                    return false;
        return true;
    }
};

// Once bad samples and the silence after them have left the frames, the
// engine is where a fresh one stands: same output, bit for bit.
TEST_F (NonFiniteInput, AfterSilenceTheEngineActsLikeAFreshOne)
{
    const auto tail = noise (2, 3000, 21);
    for (float bad : badValues)
    {
        SpectralGate e;
        makeEngine (e);
        auto s = concat (concat (noise (2, 3 * n, 20), filled (n / 2 + 3, bad)), filled (3 * n - (n / 2 + 3), 0.0f));
        s = concat (s, tail);
        stream (e, s, [] (int left) { return std::min (left, 100); });

        SpectralGate fresh;
        makeEngine (fresh);
        auto reference = tail;
        streamWhole (fresh, reference);

        for (size_t c = 0; c < 2; ++c)
            EXPECT_TRUE (std::equal (reference[c].begin(), reference[c].end(), s[c].end() - 3000)) << bad;
    }
}

// Without a gap the history restarts where it went bad, and the output
// converges on that of an engine that saw silence instead.
TEST_F (NonFiniteInput, OutputRecoversRightAfterTheBadSamples)
{
    const int before = 3 * n + 17, burst = 40, after = 20000;
    for (float bad : badValues)
    {
        SpectralGate e, clean;
        makeEngine (e);
        makeEngine (clean);
        e.responseSpeed = clean.responseSpeed = 0.05f; // a short memory: the histories converge
        const auto head = noise (2, before, 22), tail = noise (2, after, 23, 0.2f);
        auto s = concat (concat (head, filled (burst, bad)), tail);
        auto reference = concat (concat (head, filled (burst, 0.0f)), tail);
        stream (e, s, [] (int left) { return std::min (left, 256); });
        streamWhole (clean, reference);

        EXPECT_TRUE (finiteFrom (s, (size_t) (before + burst + 2 * n))) << bad;

        double difference = 0.0, energy = 0.0;
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = s[c].size() - 4000; i < s[c].size(); ++i)
            {
                difference += (s[c][i] - reference[c][i]) * (s[c][i] - reference[c][i]);
                energy += reference[c][i] * reference[c][i];
            }
        EXPECT_LT (difference, 1e-6 * energy) << bad;
    }
}

// A bad frame that was the last free one must not come back while frozen.
TEST_F (NonFiniteInput, HeldSpectrumRecovers)
{
    for (float bad : badValues)
    {
        SpectralGate e;
        makeEngine (e);
        auto s = noise (2, 3 * n, 24);
        streamWhole (e, s);
        s = filled (n, bad);
        streamWhole (e, s);

        e.frozen = true;
        s = noise (2, 10 * n, 25);
        streamWhole (e, s);
        EXPECT_TRUE (finiteFrom (s, 2 * n)) << bad;
        for (const auto& ch : e.channels)
            EXPECT_TRUE (std::all_of (ch.held.begin(), ch.held.end(), [] (float v) { return std::isfinite (v); }));
    }
}
} // namespace
