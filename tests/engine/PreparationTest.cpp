/*
 * Checks SpectralGate::prepare and the defaults of a new engine and ChannelState. It covers the
 * sizes of every per-channel vector and display curve, the map from MDCT bins to bands, the
 * interpolated ath curve, and what is left behind when prepare throws. prepare stores its plain
 * settings, then checks the hop, then resizes the states, and only then builds a new Mdct. A
 * failure can therefore leave a partly updated engine, and the tests pin down which fields
 * changed. Preparing again clears streaming state but keeps stuck, frozen, kernel and dynGain.
 */
#include "engine/SpectralGate.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
using vesk::ChannelState;
using vesk::SpectralGate;

// Collects pointers to the seven display curves so tests can check sizes and contents in one loop;
// the pointers stay valid only while e lives.
std::vector<const std::vector<float>*> curves (const SpectralGate& e)
{
    const auto& d = e.display;
    return { &d.inputLevels, &d.outputLevels, &d.thresholdLevels, &d.biasLevels,
             &d.staticLevels, &d.dynamicLevels, &d.spreadLevels };
}

// Scans bins upward and returns the lowest one mapped to band, or -1 if no bin is.
int firstBinOfBand (const ChannelState& ch, int band)
{
    for (size_t k = 0; k < ch.binBand.size(); ++k)
        if (ch.binBand[k] == band)
            return (int) k;
    return -1;
}

TEST (Preparation, FreshEngineAndChannelState)
{
    SpectralGate e;
    EXPECT_EQ (e.mdct, nullptr);
    for (auto* c : curves (e))
        EXPECT_TRUE (c->empty());
    EXPECT_FALSE (e.stuckShown);
    EXPECT_FALSE (e.frozen);
    EXPECT_FALSE (e.displayData()->stuckShown.load());

    ChannelState ch;
    EXPECT_EQ (ch.bandEdges[1], 100.0f);
    EXPECT_EQ (ch.bandEdges[25], 25000.0f);
    EXPECT_EQ (ch.athTable[0].frequency, 86.13f);
    EXPECT_EQ (ch.athTable[105].power, 6309573.5f);
    EXPECT_EQ (ch.smoothingAlpha, 1.0f);
    EXPECT_TRUE (ch.spectrum.empty() && ch.inputRing.empty() && ch.binBand.empty());
}

TEST (Preparation, Hop512At44100)
{
    SpectralGate e;
    e.prepare (512, 44100.0f, 2);
    ASSERT_EQ (e.channels.size(), 2u);
    // A frame is two hops, so the rings hold frameLength = 1024 samples while spectra and
    // thresholds hold one value per bin, hop = 512.
    EXPECT_EQ (e.frameLength, 1024);
    EXPECT_EQ (e.framePos, 0);
    EXPECT_FALSE (e.stuckShown);
    ASSERT_NE (e.mdct, nullptr);
    EXPECT_EQ (e.mdct->frameLength, 1024);
    for (auto* c : curves (e))
        EXPECT_EQ (c->size(), 512u);

    for (const auto& ch : e.channels)
    {
        EXPECT_EQ (ch.hop, 512);
        EXPECT_EQ (ch.sampleRate, 44100.0f);
        for (auto* v : { &ch.thresholds, &ch.spectrum, &ch.processed, &ch.held, &ch.staticThresholds,
                         &ch.dynamicThresholds, &ch.spreadShape, &ch.ath })
            EXPECT_EQ (v->size(), 512u);
        EXPECT_EQ (ch.inputRing.size(), 1024u);
        EXPECT_EQ (ch.outputRing.size(), 1024u);
        EXPECT_EQ (ch.bandEnergy.size(), 26u);
        EXPECT_TRUE (ch.tilt.empty());
        EXPECT_TRUE (ch.smoothedPower.empty());

        EXPECT_EQ (ch.binBand[0], 0);
        EXPECT_EQ (ch.binBand[1], 1);
        // At 44100 Hz and 1024 samples per frame, bin k sits at k * 44100 / 1024, about k * 43.07
        // Hz, so bins 1 and 2 share band 1.
        EXPECT_EQ (ch.binBand[2], 1); // 86.13 Hz
        EXPECT_EQ (ch.binBand[3], 2); // 129.2 Hz
        EXPECT_EQ (firstBinOfBand (ch, 25), 349);
        // Between neighbouring bins the band index never rises by more than one, so no band is
        // skipped.
        for (size_t k = 1; k < 512; ++k)
            EXPECT_LE (ch.binBand[k] - ch.binBand[k - 1], 1);

        EXPECT_NEAR (ch.ath[0], 386.367f, 1e-3f);
        // Bins 0 and 1 lie below the first table row at 86.13 Hz, and the value there is held
        // flat.
        EXPECT_EQ (ch.ath[1], ch.ath[0]);
        EXPECT_NEAR (ch.ath[3], 208.4613f, 1e-3f); // 129.2 Hz, halfway between the rows at 86.13 and 172.27 Hz
        EXPECT_NEAR (ch.ath[78], 0.317687f, 1e-6f);
        for (size_t k = 0; k < 512; ++k)
            EXPECT_GE (ch.ath[k], 0.317687f * 0.99999f);
        // From bin 377 up every bin holds the last table value, athTable[105].power, so the curve
        // is clamped at its top.
        for (size_t k = 377; k < 512; ++k)
            EXPECT_EQ (ch.ath[k], 6309573.5f) << k;
    }
}

TEST (Preparation, BandMapEdgeCases)
{
    SpectralGate e;
    e.prepare (1024, 48000.0f, 2);
    // Bin 640 at 48000 Hz with hop 1024 lies at 640 * 48000 / 2048 = 15000 Hz and still maps to
    // band 24; band 25 starts at the next bin.
    EXPECT_EQ (e.channels[1].binBand[640], 24); // exactly on 15000 Hz
    EXPECT_EQ (firstBinOfBand (e.channels[1], 25), 641);

    // Bins wider than bands: the band index lags one step per bin.
    e.prepare (16, 44100.0f, 1);
    ASSERT_EQ (e.channels.size(), 1u);
    // With hop 16 a bin spans 44100 / 32, about 1378 Hz, so bin k lands in band k.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (e.channels[0].binBand[(size_t) k], k);
}

TEST (Preparation, RejectsHopsThatAreNotPowersOfTwo)
{
    // Each of these hops fails prepare's own power-of-2 check before any Mdct is built, hence a
    // message different from the Mdct one.
    for (int badHop : { 0, -4, 6, 12 })
    {
        SpectralGate e;
        e.prepare (512, 44100.0f, 2);
        // Marks a ring sample, framePos and biasCleared so the test can see which of them the
        // failed call touched.
        e.channels[0].inputRing[5] = 1.0f;
        e.framePos = 7;
        e.biasCleared = false;
        auto* oldMdct = e.mdct.get();
        try
        {
            e.prepare (badHop, 48000.0f, 1);
            ADD_FAILURE() << "accepted " << badHop;
        }
        catch (const std::invalid_argument& ex)
        {
            EXPECT_EQ (std::string (ex.what()), "MDCT step size must be a power of 2");
        }
        // The plain stores come first and stay; nothing else changes.
        EXPECT_EQ (e.hop, badHop);
        EXPECT_EQ (e.frameLength, 2 * badHop);
        EXPECT_EQ (e.numChannels, 1);
        EXPECT_EQ (e.sampleRate, 48000.0f);
        // biasCleared is reset together with the plain stores, before the throw.
        EXPECT_TRUE (e.biasCleared);
        EXPECT_EQ (e.channels.size(), 2u);
        EXPECT_EQ (e.channels[0].inputRing[5], 1.0f);
        EXPECT_EQ (e.display.inputLevels.size(), 512u);
        EXPECT_EQ (e.mdct.get(), oldMdct);
        EXPECT_EQ (e.framePos, 7);
    }
}

TEST (Preparation, HopOneFitsStatesThenKeepsTheOldTransform)
{
    SpectralGate e;
    e.prepare (512, 44100.0f, 2);
    auto* oldMdct = e.mdct.get();
    e.framePos = 3;
    try
    {
        // Hop 1 is a power of 2 and passes prepare's own check, so channel and display vectors are
        // resized to one bin; Mdct(2) then throws because 2 is not a multiple of 4.
        e.prepare (1, 44100.0f, 2);
        ADD_FAILURE();
    }
    catch (const std::invalid_argument& ex)
    {
        EXPECT_EQ (std::string (ex.what()), "number of samples for MDCT must be a power of 2, and a multiple of 4");
    }
    // The old 1024-sample transform stays in place while the states already hold hop-1 sizes.
    EXPECT_EQ (e.mdct.get(), oldMdct);
    EXPECT_EQ (e.mdct->frameLength, 1024);
    EXPECT_EQ (e.framePos, 3);
    EXPECT_EQ (e.channels[0].spectrum.size(), 1u);
    EXPECT_EQ (e.channels[1].inputRing.size(), 2u);
    EXPECT_EQ (e.display.spreadLevels.size(), 1u);

    // Streaming an engine left half-fitted must not touch memory it does not own.
    float sample = 0.5f;
    float* channelsData[] = { &sample, &sample };
    // framePos stays at 3 after a one-sample block, so streaming the half-fitted engine does not
    // advance it.
    e.streamBlock (channelsData, 1);
    EXPECT_EQ (e.framePos, 3);

    // Before any preparation there is no transform to keep.
    SpectralGate fresh;
    EXPECT_THROW (fresh.prepare (1, 44100.0f, 1), std::invalid_argument);
    EXPECT_EQ (fresh.mdct, nullptr);
}

TEST (Preparation, PreparingAgainRestartsEverythingButTheStickProcess)
{
    SpectralGate e;
    e.prepare (512, 44100.0f, 1);
    for (auto* c : curves (e))
        std::fill (const_cast<std::vector<float>*> (c)->begin(), const_cast<std::vector<float>*> (c)->end(), -3.0f);
    auto& ch = e.channels[0];
    ch.inputRing[1] = ch.outputRing[2] = ch.held[3] = ch.spectrum[4] = 1.0f;
    ch.smoothedPower.assign (512, 2.0f);
    ch.tilt.assign (512, 1.0f);
    ch.smoothingAlpha = 0.5f;
    ch.lastTau = 9.0f;
    e.framePos = 100;
    e.stuck = e.stuckShown = true;
    e.frozen = true;
    e.kernel = { 1.0f };
    e.halfWidth = 0;
    e.dynGain = 0.25f;
    e.biasCleared = false;
    auto* oldMdct = e.mdct.get();

    // A larger hop plus a second channel must rebuild every channel from scratch, not carry
    // channel 0's values over.
    e.prepare (1024, 44100.0f, 2);
    ASSERT_EQ (e.channels.size(), 2u);
    for (const auto& c : e.channels)
    {
        EXPECT_EQ (c.inputRing, std::vector<float> (2048, 0.0f));
        EXPECT_EQ (c.outputRing, std::vector<float> (2048, 0.0f));
        EXPECT_EQ (c.held, std::vector<float> (1024, 0.0f));
        EXPECT_TRUE (c.smoothedPower.empty());
        EXPECT_TRUE (c.tilt.empty());
        EXPECT_EQ (c.smoothingAlpha, 1.0f);
        EXPECT_EQ (c.lastTau, 0.0f);
    }
    EXPECT_EQ (e.channels[0].ath, e.channels[1].ath);
    EXPECT_EQ (e.channels[0].binBand, e.channels[1].binBand);
    // The hop changed, so a new Mdct object replaces the old one.
    EXPECT_NE (e.mdct.get(), oldMdct);
    EXPECT_EQ (e.framePos, 0);
    EXPECT_TRUE (e.biasCleared);
    // stuck and frozen survive preparation, while stuckShown is cleared.
    EXPECT_TRUE (e.stuck);
    EXPECT_FALSE (e.stuckShown);
    EXPECT_TRUE (e.frozen);
    EXPECT_EQ (e.kernel.size(), 1u);
    EXPECT_EQ (e.dynGain, 0.25f);

    // Curves keep their old entries, the new ones read 0.
    for (auto* c : curves (e))
    {
        ASSERT_EQ (c->size(), 1024u);
        EXPECT_EQ ((*c)[511], -3.0f);
        EXPECT_EQ ((*c)[512], 0.0f);
    }

    // Dropping to one channel shrinks channels too, so the count always follows the latest call.
    e.prepare (1024, 44100.0f, 1);
    EXPECT_EQ (e.channels.size(), 1u);
}
} // namespace
