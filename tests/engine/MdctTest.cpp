/*
 * Checks the Mdct class against fixed numbers and against a direct sum. It covers the window and
 * twiddle table, which frame lengths the constructor accepts, and how it sizes its FFT and
 * buffers. It also covers how forward and inverseAdd read and write a circular buffer of
 * frameLength samples from any start. forward turns frameLength ring samples into frameLength / 2
 * coefficients, and inverseAdd turns those back into frameLength samples added into the ring.
 */
#include "engine/Mdct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using vesk::Mdct;

TEST (Mdct, WindowAndTwiddlesForEightSamples)
{
    Mdct m (8);
    // Each entry is sin((i + 0.5) * pi / 8), the same factor the direct-sum test applies, so the
    // window is symmetric about its middle.
    const float window[] = { 0.1950903f, 0.5555702f, 0.8314696f, 0.9807853f,
                             0.9807853f, 0.8314696f, 0.5555702f, 0.1950903f };
    ASSERT_EQ (m.window.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR (m.window[i], window[i], 1e-7f) << i;

    // For n = 8 the table holds n / 4 = 2 complex entries, as many as the FFT has points.
    ASSERT_EQ (m.twiddles.size(), 2u);
    EXPECT_NEAR (m.twiddles[0].real(), 0.995185f, 1e-6f);
    EXPECT_NEAR (m.twiddles[0].imag(), -0.098017f, 1e-6f);
    EXPECT_NEAR (m.twiddles[1].real(), 0.634393f, 1e-6f);
    EXPECT_NEAR (m.twiddles[1].imag(), -0.773010f, 1e-6f);
    EXPECT_EQ (m.fft->getSize(), 2);
    EXPECT_EQ (m.frameLength, 8);
}

TEST (Mdct, FrameLengthValidation)
{
    // Zero, negatives, 2 (a power of 2 below 4) and multiples of 4 that are not powers of 2 must
    // all throw with the same message.
    for (int n : { 0, -8, 2, 6, 12, 24 })
    {
        try
        {
            Mdct m (n);
            ADD_FAILURE() << "accepted " << n;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_EQ (std::string (e.what()), "number of samples for MDCT must be a power of 2, and a multiple of 4") << n;
        }
    }

    // Pairs of frame length and expected FFT size, n / 4 in every case, down to the smallest legal
    // length 4 with a one-point FFT.
    const std::pair<int, int> accepted[] = { { 4, 1 }, { 8, 2 }, { 8192, 2048 } };
    for (auto [n, fftSize] : accepted)
    {
        Mdct m (n);
        EXPECT_EQ (m.fft->getSize(), fftSize) << n;
        EXPECT_EQ (m.scratch.size(), (size_t) n);
        EXPECT_EQ (m.fftBufferA.size(), (size_t) n / 4);
    }
}

TEST (Mdct, ImpulseCoefficientsFromEitherStart)
{
    const float expected[] = { 0.038320f, -0.067650f, 0.013456f, 0.057350f };
    // Moving impulse and start by the same amount must give the same frame, so forward reads the
    // ring from start and wraps at its end.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 4, 4 } }; // impulse position, start
    for (auto [position, start] : cases)
    {
        Mdct m (8);
        // The output is prefilled with 99 so that any coefficient forward fails to write shows up.
        std::vector<float> ring (8, 0.0f), x (4, 99.0f);
        ring[(size_t) position] = 1.0f;
        m.forward (ring.data(), start, x.data());
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR (x[k], expected[k], 1e-6f) << "start " << start << " k " << k;
    }
}

// The closed form the transform must equal, at any frame length and start.
TEST (Mdct, ForwardMatchesDirectSumAtAnyStart)
{
    const double pi = 3.14159265358979323846;
    for (int n : { 8, 32, 256 })
    {
        Mdct m (n);
        std::vector<float> ring ((size_t) n), x ((size_t) n / 2);
        for (int i = 0; i < n; ++i)
            ring[(size_t) i] = (float) std::sin (0.37 * i) + 0.25f * (float) ((i * 7919) % 13 - 6) / 6.0f;

        // Start n - 3 makes the frame wrap after three samples, and start 1 checks an odd offset.
        for (int start : { 0, 1, n / 2, n - 3 })
        {
            m.forward (ring.data(), start, x.data());
            for (int k = 0; k < n / 2; ++k)
            {
                double sum = 0.0;
                for (int i = 0; i < n; ++i)
                    sum += std::sin ((i + 0.5) * pi / n) * ring[(size_t) ((start + i) % n)]
                           * std::cos (2.0 * pi / n * (i + 0.5 + n / 4.0) * (k + 0.5));
                // The transform is scaled by 1 / sqrt(n); for n = 8 that divides the windowed sum
                // by about 2.83.
                EXPECT_NEAR (x[(size_t) k], sum / std::sqrt ((double) n), 2e-5) << n << " " << start << " " << k;
            }
        }
    }
}

TEST (Mdct, InverseAddValuesAndRotation)
{
    const float expected[] = { 0.15328f, 0.15328f, -0.22940f, -0.77060f, -1.15328f, -1.15328f, -0.77060f, -0.22940f };
    const float coefficients[] = { 1.0f, 0.0f, 0.0f, 0.0f };
    // With start 4 the same eight values must appear rotated by four places, at ring index (start
    // + i) % 8.
    for (int start : { 0, 4 })
    {
        Mdct m (8);
        std::vector<float> ring (8, 0.0f);
        m.inverseAdd (coefficients, ring.data(), start);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR (ring[(size_t) ((start + i) % 8)], expected[i], 1e-5f) << "start " << start << " i " << i;

        // It adds: a second call doubles, zero coefficients change nothing.
        const float zeros[] = { 0.0f, 0.0f, 0.0f, 0.0f };
        m.inverseAdd (coefficients, ring.data(), start);
        m.inverseAdd (zeros, ring.data(), start);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR (ring[(size_t) ((start + i) % 8)], 2.0f * expected[i], 2e-5f);
    }
}
} // namespace
