#include "EngineFixture.h"
#include "engine/FrameMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using namespace vesk;
using namespace vesk::test;

TEST (FrameMath, GateQuantizeHoldAndLevels)
{
    struct GateCase { float x, power, threshold, ratio, expected; };
    const GateCase gates[] = {
        { 0.001f, 1e-5f, 1e-4f, 2.0f, 1e-4f },     // -60 dB, 20 dB under -40 dB: ends 40 dB under
        { -0.001f, 1e-5f, 1e-4f, 2.0f, -1e-4f },
        { 0.001f, 0.0f, 1e-4f, 2.0f, 0.001f },     // silent history: no gate
        { 0.001f, 1e-4f, 1e-4f, 2.0f, 0.001f },    // power not below the threshold
        { 0.001f, 1e-5f, 0.0f, 2.0f, 0.001f },
        { 0.5f, 1e-5f, 1e-4f, 8.0f, 0.5f },        // the coefficient itself above the threshold
        { 0.001f, NAN, 1e-4f, 2.0f, 0.001f },      // not a number: the comparison fails
    };
    for (const auto& c : gates)
        EXPECT_NEAR (frame::gate (c.x, c.power, c.threshold, c.ratio), c.expected, std::abs (c.expected) * 1e-5f)
            << c.x << " " << c.power << " " << c.threshold;
    EXPECT_NEAR (frame::gate (0.0123f, 1e-6f, 1e-2f, 1.0f), 0.0123f, 1e-8f);

    struct QuantCase { float x, step, expected; };
    const QuantCase quants[] = {
        { 0.3f, 6.0f, 0.2511886f }, { -0.3f, 6.0f, -0.2511886f }, { 1.0f, 6.0f, 1.0f },
        { 0.0f, 6.0f, 0.0f }, { 0.3f, 0.0f, 0.3f },
    };
    for (const auto& c : quants)
        EXPECT_NEAR (frame::quantize (c.x, c.step), c.expected, 1e-6f) << c.x << " " << c.step;

    struct HoldCase { float held, processed, expected; };
    const HoldCase holds[] = {
        { 0.2f, -0.5f, -0.2f }, { 0.2f, 0.0f, 0.2f }, { -0.2f, 0.7f, 0.2f }, { 0.0f, 0.7f, 0.0f },
        { -0.2f, -0.1f, -0.2f }, { -0.2f, 0.0f, -0.2f },
    };
    for (const auto& c : holds)
        EXPECT_EQ (frame::hold (c.held, c.processed), c.expected) << c.held << " " << c.processed;

    EXPECT_EQ (frame::levelDb (0.0f), -10000.0f);
    EXPECT_EQ (frame::levelDb (-1.0f), -10000.0f);
    EXPECT_FLOAT_EQ (frame::levelDb (2e-3f), -26.9897f);
}

TEST (FrameMath, SpreadingDropsWhatFallsOutsideTheBands)
{
    const float kernel[] = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f }; // halfWidth 2
    float energy[numBands] = {}, spread[numBands], shape[numBands];

    energy[0] = 1.0f;
    frame::spreadBands (energy, kernel, 5, 2, spread);
    EXPECT_EQ (spread[0], 3.0f);
    EXPECT_EQ (spread[1], 4.0f);
    EXPECT_EQ (spread[2], 5.0f);
    EXPECT_EQ (spread[3], 0.0f);

    energy[0] = 0.0f;
    energy[25] = 1.0f;
    frame::spreadBands (energy, kernel, 5, 2, spread);
    EXPECT_EQ (spread[22], 0.0f);
    EXPECT_EQ (spread[23], 1.0f);
    EXPECT_EQ (spread[24], 2.0f);
    EXPECT_EQ (spread[25], 3.0f);

    energy[13] = 2.0f;
    frame::placeShape (energy, kernel, 5, 2, shape);
    EXPECT_EQ (shape[10], 0.0f);
    EXPECT_EQ (shape[11], 2.0f);
    EXPECT_EQ (shape[13], 6.0f);
    EXPECT_EQ (shape[15], 10.0f);

    frame::spreadBands (energy, nullptr, 0, 0, spread);
    frame::placeShape (energy, nullptr, 0, 0, shape);
    for (int b = 0; b < numBands; ++b)
        EXPECT_EQ (spread[b] + shape[b], 0.0f);
}

struct FrameTest : ::testing::Test
{
    juce::ScopedNoDenormals noDenormals;
    SpectralGate engine;

    void prepare (int hop, float rate, int channels)
    {
        engine.prepare (hop, rate, channels);
        setNeutral (engine);
    }

    void fillRings (std::uint32_t seed)
    {
        const auto s = noise ((int) engine.channels.size(), engine.frameLength, seed);
        for (size_t c = 0; c < s.size(); ++c)
            engine.channels[c].inputRing = s[c];
    }
};

TEST_F (FrameTest, SmoothingCoefficient)
{
    struct Case { int hop; float rate, speed, tau, alpha; };
    const Case cases[] = {
        { 512, 44100.0f, 1.0f, 43.066406f, 0.049801f },
        { 1024, 48000.0f, 0.5f, 11.71875f, 0.171164f },
        { 256, 44100.0f, 0.0f, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        prepare (c.hop, c.rate, 1);
        engine.responseSpeed = c.speed;
        engine.processFrame (0);
        const auto& ch = engine.channels[0];
        EXPECT_FLOAT_EQ (ch.lastTau, c.tau) << c.hop;
        EXPECT_NEAR (ch.smoothingAlpha, c.alpha, 1e-6f) << c.hop;
    }

    // Recomputed only when the time constant changes; a negative one is ignored.
    auto& ch = engine.channels[0];
    engine.responseSpeed = 0.5f;
    engine.processFrame (0);
    ch.smoothingAlpha = 0.25f;
    engine.processFrame (0);
    EXPECT_EQ (ch.smoothingAlpha, 0.25f);
    const float tau = ch.lastTau;
    engine.responseSpeed = -1.0f;
    engine.processFrame (0);
    EXPECT_EQ (ch.smoothingAlpha, 0.25f);
    EXPECT_EQ (ch.lastTau, tau);
}

TEST_F (FrameTest, PowersAndBandEnergies)
{
    for (int hop : { 512, 4 })
    {
        prepare (hop, 44100.0f, 1);
        fillRings (1);
        engine.processFrame (0); // from a silent history alpha 1 gives X² exactly

        const auto& ch = engine.channels[0];
        ASSERT_EQ (ch.smoothedPower.size(), (size_t) hop);
        for (size_t k = 0; k < (size_t) hop; ++k)
            EXPECT_EQ (ch.smoothedPower[k], ch.spectrum[k] * ch.spectrum[k]);

        // Each band holds the power of its highest bin; bands without bins stay zero.
        for (int b = 0; b < numBands; ++b)
        {
            int last = -1;
            for (int k = 0; k < hop; ++k)
                if (ch.binBand[(size_t) k] == b)
                    last = k;
            EXPECT_EQ (ch.bandEnergy[(size_t) b], last < 0 ? 0.0f : ch.smoothedPower[(size_t) last]) << hop << " " << b;
        }
    }

    // With smoothing, the power moves towards X² by alpha.
    prepare (512, 44100.0f, 1);
    engine.responseSpeed = 1.0f;
    fillRings (3);
    engine.processFrame (0);
    const auto& ch = engine.channels[0];
    for (size_t k = 0; k < 512; k += 37)
        EXPECT_EQ (ch.smoothedPower[k], ch.spectrum[k] * ch.spectrum[k] * ch.smoothingAlpha);
}

TEST_F (FrameTest, ThresholdsWithCurveTiltAndSpreading)
{
    prepare (512, 44100.0f, 1);
    auto& ch = engine.channels[0];
    for (size_t k = 0; k < 512; ++k)
        ch.tilt[k] = 1.0f + (float) k / 512.0f;
    engine.staticGain = 1e-3f;
    fillRings (4);

    engine.curveAmount = 0.0f;
    engine.processFrame (0);
    for (size_t k = 0; k < 512; k += 31)
        EXPECT_FLOAT_EQ (ch.staticThresholds[k], 60.0f * 1e-3f * ch.tilt[k]);

    engine.curveAmount = 1.0f;
    engine.kernel = { 0.5f, 1.0f, 0.5f };
    engine.halfWidth = 1;
    engine.dynGain = 3.0f;
    engine.processFrame (0);
    for (size_t k = 0; k < 512; k += 31)
    {
        EXPECT_FLOAT_EQ (ch.staticThresholds[k], ch.ath[k] * 1e-3f * ch.tilt[k]);
        const auto band = (size_t) ch.binBand[k];
        EXPECT_FLOAT_EQ (ch.dynamicThresholds[k], ch.bandSpread[band] * 3.0f * ch.tilt[k]);
        EXPECT_FLOAT_EQ (ch.spreadShape[k], ch.shapeSpread[band] * 3.0f * ch.tilt[k]);
        EXPECT_EQ (ch.thresholds[k], std::max (ch.staticThresholds[k], ch.dynamicThresholds[k]));
    }
    EXPECT_FLOAT_EQ (ch.bandSpread[5], 0.5f * ch.bandEnergy[4] + ch.bandEnergy[5] + 0.5f * ch.bandEnergy[6]);

    // Without a kernel the dynamic threshold is zero everywhere.
    engine.kernel.clear();
    engine.processFrame (0);
    for (float v : ch.dynamicThresholds)
        ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (ch.thresholds, ch.staticThresholds);
}

// The static threshold blends the flat level and the hearing threshold in
// decibels: its level is (1 - c) x 10 log10 60 + c x the hearing level, plus
// the gain's. At hop 512 and 44100 Hz bins 3 and 99 lie between table rows.
TEST_F (FrameTest, StaticThresholdBlendsFlatAndHearingLevelsInDecibels)
{
    prepare (512, 44100.0f, 1);
    engine.staticGain = 1e-3f;
    fillRings (8);
    struct Bin { size_t k; double ath; };
    const Bin bins[] = {
        { 0, 386.366974 },  // 0 Hz, below the table: its first row
        { 3, 208.46132 },   // 129.2 Hz, halfway from 86.13 Hz (386.367) to 172.27 Hz (30.549)
        { 99, 0.5973238 },  // 4263.6 Hz, three quarters from 4134.38 Hz (0.52240) to 4306.64 Hz (0.62230)
        { 450, 6309573.5 }, // above the table: its last row
    };
    for (const float curve : { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f })
    {
        engine.curveAmount = curve;
        engine.processFrame (0);
        for (const auto& b : bins)
        {
            const double level = (1.0 - curve) * 10.0 * std::log10 (60.0) + curve * 10.0 * std::log10 (b.ath) - 30.0;
            const auto& ch = engine.channels[0];
            EXPECT_NEAR (ch.staticThresholds[b.k], std::pow (10.0, level / 10.0), std::pow (10.0, level / 10.0) * 1e-5)
                << "curve " << curve << ", bin " << b.k;
            EXPECT_NEAR (engine.display.staticLevels[b.k], level, 1e-4) << "curve " << curve << ", bin " << b.k;
            EXPECT_NEAR (engine.display.thresholdLevels[b.k], level, 1e-4) << "curve " << curve << ", bin " << b.k;
        }
    }
}

// The level in dB a coefficient leaves the gate and the quantization with.
double gatedLevel (double levelDb, double thresholdDb, bool gateActs, double ratio, double step)
{
    if (gateActs && levelDb < thresholdDb)
        levelDb = thresholdDb + ratio * (levelDb - thresholdDb);
    return step > 0.0 ? std::floor (levelDb / step) * step : levelDb;
}

// Two frames of the same noise, the second 20 dB quieter, under a flat
// threshold: the smoothed power still carries the loud frame, so at many bins
// it stays above the threshold while the coefficient itself has fallen below.
// The gate leaves those alone and pushes down only where the smoothed power
// is under the threshold; quantization then rounds the gated level, and the
// output curve shows the result.
TEST_F (FrameTest, GateFollowsTheSmoothedPowerAndQuantizationTheGatedLevel)
{
    struct Case { float ratio, step; };
    const Case cases[] = { { 2.0f, 0.0f }, { 4.0f, 6.0f }, { 1.5f, 1.0f } };
    for (const auto& c : cases)
    {
        prepare (256, 44100.0f, 1);
        engine.responseSpeed = 0.125f; // alpha 0.185
        engine.gateRatio = c.ratio;
        engine.quantStep = c.step;
        auto& ch = engine.channels[0];

        fillRings (9);
        engine.processFrame (0);
        const auto loud = ch.spectrum;
        double quietPower = 0.0, largest = 0.0;
        for (float x : loud)
        {
            quietPower += 0.01 * x * x / 256.0;
            largest = std::max (largest, 0.1 * std::abs (x));
        }
        const double threshold = 2.0 * quietPower;
        engine.staticGain = (float) (threshold / 60.0);

        for (auto& s : ch.inputRing)
            s *= 0.1f;
        engine.processFrame (0);

        const double alpha = ch.smoothingAlpha;
        const double thresholdDb = 10.0 * std::log10 (threshold);
        int keptByHistory = 0, pushed = 0;
        for (size_t k = 0; k < 256; ++k)
        {
            const double x = ch.spectrum[k], power = ch.smoothedPower[k];
            ASSERT_NEAR (x, 0.1 * loud[k], 1e-5 * largest) << k; // the transform is linear
            const double smoothed = alpha * (1.0 - alpha) * loud[k] * loud[k] + alpha * x * x;
            ASSERT_NEAR (power, smoothed, smoothed * 1e-4 + 1e-12) << k;
            ASSERT_NEAR (ch.thresholds[k], threshold, threshold * 1e-5) << k;
            if (x == 0.0)
                continue;

            const bool gateActs = ch.thresholds[k] > ch.smoothedPower[k];
            const double levelDb = 20.0 * std::log10 (std::abs (x));
            keptByHistory += ! gateActs && levelDb < thresholdDb - 0.1 ? 1 : 0;
            pushed += gateActs && levelDb < thresholdDb - 0.1 ? 1 : 0;

            const double unrounded = gatedLevel (levelDb, thresholdDb, gateActs, c.ratio, 0.0);
            if (c.step > 0.0f && std::abs (unrounded / c.step - std::round (unrounded / c.step)) < 1e-4)
                continue; // too close to a step to say which side float rounding takes
            const double expectedDb = gatedLevel (levelDb, thresholdDb, gateActs, c.ratio, c.step);
            const double expected = std::copysign (std::pow (10.0, expectedDb / 20.0), x);
            ASSERT_NEAR (ch.processed[k], expected, std::abs (expected) * 1e-4)
                << "ratio " << c.ratio << ", step " << c.step << ", bin " << k << ", " << levelDb << " dB";
            ASSERT_NEAR (engine.display.outputLevels[k], expectedDb, 1e-3) << "ratio " << c.ratio << ", bin " << k;
        }
        // Both kinds of bin are there in numbers.
        EXPECT_GT (keptByHistory, 50) << c.ratio;
        EXPECT_GT (pushed, 30) << c.ratio;
    }
}

TEST_F (FrameTest, DisplayTakesTheChannelMeans)
{
    prepare (256, 44100.0f, 2);
    fillRings (5);
    for (size_t i = 0; i < 512; ++i)
        engine.channels[1].inputRing[i] = -engine.channels[0].inputRing[i];
    engine.processFrame (0);
    const auto& d = engine.display;
    for (size_t i = 0; i < 256; ++i)
    {
        ASSERT_EQ (d.inputLevels[i], -10000.0f) << i;
        ASSERT_EQ (d.outputLevels[i], -10000.0f) << i;
    }

    engine.staticGain = 1e-3f / 60.0f;
    engine.channels[1].tilt.assign (256, 3.0f);
    engine.processFrame (0);
    for (size_t i = 0; i < 256; ++i)
    {
        ASSERT_NEAR (d.thresholdLevels[i], -26.99f, 0.01f);
        ASSERT_NEAR (d.staticLevels[i], -26.99f, 0.01f);
        ASSERT_EQ (d.dynamicLevels[i], -10000.0f);
        ASSERT_EQ (d.spreadLevels[i], -10000.0f);
    }

    // One channel alone: the level of its own coefficients.
    prepare (256, 44100.0f, 1);
    fillRings (5);
    engine.processFrame (0);
    const float x = engine.channels[0].spectrum[10];
    EXPECT_FLOAT_EQ (engine.display.inputLevels[10], 10.0f * std::log10 (x * x));
}

// Freeze and a drawn stuck state both hold the last free frame's magnitudes
// with the current signs.
TEST_F (FrameTest, StuckOrFrozenHoldsMagnitudesAndFollowsSigns)
{
    struct Case { bool frozen; float pEnter; };
    for (const auto c : { Case { true, 0.0f }, Case { false, 1.0f } })
    {
        prepare (64, 44100.0f, 2);
        fillRings (6);
        engine.processFrame (0);
        const auto held = engine.channels[1].held;
        EXPECT_EQ (held, engine.channels[1].processed);
        EXPECT_FALSE (engine.stuckShown);

        engine.frozen = c.frozen;
        engine.pEnter = c.pEnter;
        fillRings (7);
        engine.processFrame (0);
        EXPECT_EQ (engine.stuckShown, ! c.frozen);
        const auto& ch = engine.channels[1];
        EXPECT_EQ (ch.held, held) << c.frozen;
        for (size_t k = 0; k < 64; ++k)
        {
            ASSERT_EQ (std::abs (ch.processed[k]), std::abs (held[k])) << c.frozen << " " << k;
            ASSERT_EQ (ch.processed[k] < 0.0f, ch.spectrum[k] < 0.0f) << c.frozen << " " << k;
        }
    }
}

TEST_F (FrameTest, StickProcess)
{
    engine.stickDraw.seed (1234);
    prepare (4, 44100.0f, 1);
    engine.pEnter = 1.0f;
    engine.pLeave = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        engine.processFrame (0);
        ASSERT_TRUE (engine.stuck && engine.stuckShown);
    }

    // A preparation keeps the sound stuck but shows it free until the next draw.
    engine.prepare (4, 44100.0f, 1);
    EXPECT_TRUE (engine.stuck);
    EXPECT_FALSE (engine.stuckShown);

    // Long run: the share of stuck frames is pEnter / (pEnter + pLeave).
    setNeutral (engine);
    engine.pEnter = 0.1f;
    engine.pLeave = 0.3f;
    int stuckFrames = 0;
    const int frames = 200000;
    for (int i = 0; i < frames; ++i)
    {
        engine.processFrame (0);
        stuckFrames += engine.stuckShown ? 1 : 0;
    }
    EXPECT_NEAR ((double) stuckFrames / frames, 0.25, 0.01);
}
// The stuck state of each of 256 frames at even odds of entering and leaving.
std::vector<bool> stickPattern (SpectralGate& engine)
{
    engine.prepare (4, 44100.0f, 1);
    setNeutral (engine);
    engine.pEnter = 0.5f;
    engine.pLeave = 0.5f;
    std::vector<bool> pattern;
    for (int i = 0; i < 256; ++i)
    {
        engine.processFrame (0);
        pattern.push_back (engine.stuckShown);
    }
    return pattern;
}

// Two sessions seeded from the clock at once draw differently; a fixed seed
// repeats its pattern whichever thread runs the frames.
TEST (StickDraw, ClockSeedsDifferAndAFixedSeedRepeats)
{
    SpectralGate first, second;
    first.stickDraw.seed (StickDraw::clockSeed());
    second.stickDraw.seed (StickDraw::clockSeed());
    EXPECT_NE (stickPattern (first), stickPattern (second));

    first.stickDraw.seed (77);
    const auto pattern = stickPattern (first);
    std::vector<bool> elsewhere;
    std::thread audio ([&] {
        second.stickDraw.seed (77);
        elsewhere = stickPattern (second);
    });
    audio.join();
    EXPECT_EQ (elsewhere, pattern);
    first.stickDraw.seed (78);
    EXPECT_NE (stickPattern (first), pattern);
}

TEST (StickDraw, UniformFromZeroToOne)
{
    StickDraw draw;
    draw.seed (StickDraw::clockSeed());
    const int n = 1 << 20;
    double sum = 0.0;
    int below[4] = {};
    for (int i = 0; i < n; ++i)
    {
        const float u = draw.next();
        ASSERT_GE (u, 0.0f);
        ASSERT_LE (u, 1.0f);
        sum += u;
        ++below[std::min (3, (int) (u * 4.0f))];
    }
    EXPECT_NEAR (sum / n, 0.5, 0.002);
    for (int q : below)
        EXPECT_NEAR ((double) q / n, 0.25, 0.003);
}
} // namespace
