/*
 * Streams noise through SpectralGate with the fixture helpers and checks the timing of the output.
 * With neutral or dry-only settings the output is the input delayed by frameLength = 2 * hop
 * samples. The result must not depend on how the input is cut into blocks. An empty block does
 * nothing unless displayDirty is set, and each frame publishes one display snapshot. Preparing at
 * a new hop restarts from silence with the new delay.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace
{
using namespace vesk;
using namespace vesk::test;

struct StreamingTest : ::testing::Test
{
    // Flushes denormals to zero for the whole test, so the streamed results do not depend on how
    // tiny values are handled.
    juce::ScopedNoDenormals noDenormals;
};

// Neutral frames reconstruct the input, delayed by exactly N, at every hop.
TEST_F (StreamingTest, NeutralFramesReturnTheInputDelayedByN)
{
    for (int hop = 4; hop <= 4096; hop *= 2)
    {
        SpectralGate e;
        e.prepare (hop, 44100.0f, 2);
        setNeutral (e);
        const int n = 2 * hop;
        // Three frames plus two hops and three extra samples, so the stream ends off a hop
        // boundary.
        const int total = 3 * n + 2 * hop + 3;
        const auto input = noise (2, total, (std::uint32_t) hop, 1.0f);
        auto s = input;
        streamWhole (e, s);

        for (size_t c = 0; c < 2; ++c)
        {
            // Silence before the delay, up to the transform's rounding.
            for (int i = 0; i < n; ++i)
                ASSERT_LT (std::abs (s[c][(size_t) i]), 1e-6f) << hop;
            float worst = 0.0f;
            for (int i = n; i < total; ++i)
                worst = std::max (worst, std::abs (s[c][(size_t) i] - input[c][(size_t) (i - n)]));
            EXPECT_LT (worst, 2e-6f) << "hop " << hop;
        }
    }
}

TEST_F (StreamingTest, DryOnlyIsTheExactDelayedInput)
{
    SpectralGate e;
    e.prepare (64, 44100.0f, 2);
    setActive (e);
    e.staticGain = 1.0f;
    // With wetMix 0 the output is the input delayed by 128 = 2 * hop samples with no rounding, so
    // the comparison is exact even with blocks of 77.
    e.wetMix = 0.0f;
    const auto input = noise (2, 1000, 11);
    auto s = input;
    stream (e, s, [] (int left) { return std::min (left, 77); });
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 1000; ++i)
            ASSERT_EQ (s[c][i], i < 128 ? 0.0f : input[c][i - 128]) << i;
}

// Active settings, the stick process included (same seed, same draws).
TEST_F (StreamingTest, ResultDoesNotDependOnTheBlockSizes)
{
    const int hop = 32;
    const int total = 5000;
    const auto input = noise (2, total, 12);

    auto run = [&] (const std::function<int (int)>& blocks)
    {
        SpectralGate e;
        // The stick process takes its random draws from stickDraw, so each run seeds it the same
        // way before prepare; different draws would make runs differ.
        e.stickDraw.seed (99);
        e.prepare (hop, 48000.0f, 2);
        setActive (e);
        auto s = input;
        stream (e, s, blocks);
        return s;
    };

    // One block holding the whole input is the reference.
    const auto reference = run ([] (int left) { return left; });
    std::mt19937 gen (5);
    const std::function<int (int)> divisions[] = {
        [] (int) { return 1; },
        [hop] (int left) { return std::min (left, hop); },         // every block ends on a boundary
        [hop] (int left) { return std::min (left, 2 * hop + 1); },
        [&gen] (int left) { return std::min (left, std::uniform_int_distribution<int> (1, 300) (gen)); },
    };
    // Blocks of 1, exactly one hop, 2 * hop + 1, and random sizes from 1 to 300 must all match the
    // reference bit for bit.
    for (size_t d = 0; d < std::size (divisions); ++d)
        EXPECT_EQ (run (divisions[d]), reference) << "division " << d;
}

TEST_F (StreamingTest, BlockOfNothingChangesNothing)
{
    SpectralGate e;
    e.prepare (16, 44100.0f, 1);
    setNeutral (e);
    auto s = noise (1, 20, 13);
    streamWhole (e, s);
    const auto before = e.channels[0];
    const auto sequence = e.displayData()->latest().sequence;
    float* none[] = { nullptr };
    e.streamBlock (none, 0);
    // framePos counts the samples streamed, 20 here, and the empty block does not move it.
    EXPECT_EQ (e.framePos, 20);
    EXPECT_EQ (e.channels[0].spectrum, before.spectrum);
    EXPECT_EQ (e.channels[0].outputRing, before.outputRing);
    // No frame ran, so no new display snapshot was published.
    EXPECT_EQ (e.displayData()->latest().sequence, sequence);
}

TEST_F (StreamingTest, FramesComeEveryHopSamplesAndAreShown)
{
    SpectralGate e;
    e.prepare (4, 44100.0f, 1);
    setNeutral (e);
    auto hand = e.displayData();
    std::vector<std::uint64_t> sequences;
    float x = 0.25f;
    float* one[] = { &x };
    for (int i = 0; i < 12; ++i)
    {
        e.streamBlock (one, 1);
        sequences.push_back (hand->latest().sequence);
    }
    // A frame runs before the samples at positions 0 and 4 of the ring.
    const std::vector<std::uint64_t> expected = { 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3 };
    // Each frame raises the snapshot sequence by one, so with hop 4 it rises on samples 1, 5 and
    // 9.
    EXPECT_EQ (sequences, expected);

    e.displayDirty = true;
    e.frozen = true;
    float* none[] = { nullptr };
    // Even an empty block publishes a snapshot when displayDirty is set. That snapshot carries the
    // frozen flag, and the block then clears displayDirty.
    e.streamBlock (none, 0);
    EXPECT_EQ (hand->latest().sequence, 4u);
    EXPECT_FALSE (e.displayDirty);
    EXPECT_TRUE (hand->frozen.load());
}

TEST_F (StreamingTest, ResolutionChangeRestartsFromSilenceWithTheNewDelay)
{
    SpectralGate e;
    e.prepare (64, 44100.0f, 1);
    setNeutral (e);
    auto s = noise (1, 500, 14);
    streamWhole (e, s);

    // Re-preparing at hop 16 clears the rings, so none of the hop-64 stream leaks through and the
    // new output opens with 2 * 16 = 32 silent samples.
    e.prepare (16, 44100.0f, 1);
    setNeutral (e);
    const auto input = noise (1, 200, 15, 1.0f);
    s = input;
    streamWhole (e, s);
    for (size_t i = 0; i < 32; ++i)
        EXPECT_LT (std::abs (s[0][i]), 1e-6f);
    // After the silence each output sample must equal the input 32 samples earlier.
    EXPECT_LT (maxAbsDifference (std::vector<float> (s[0].begin() + 32, s[0].end()),
                                 std::vector<float> (input[0].begin(), input[0].end() - 32), 0, 168),
               2e-6f);
}
} // namespace
