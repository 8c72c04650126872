#include "Mdct.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vesk
{
namespace
{
bool isValidFrameLength (int n)
{
    return n > 0 && (n & (n - 1)) == 0 && n % 4 == 0;
}

int fftOrderFor (int n)
{
    return (int) std::lround (std::log2 ((double) (n / 4)));
}

// (a + ib)(c + id), written out so the rounding is the same on every compiler.
inline std::complex<float> multiply (std::complex<float> x, float c, float s)
{
    return { x.real() * c - x.imag() * s, x.real() * s + x.imag() * c };
}
} // namespace

Mdct::Mdct (int numSamples)
{
    if (! isValidFrameLength (numSamples))
        throw std::invalid_argument ("number of samples for MDCT must be a power of 2, and a multiple of 4");

    const auto n = (size_t) numSamples;
    scratch.assign (n, 0.0f);
    window.assign (n, 0.0f);
    fftBufferA.assign (n / 4, {});
    fftBufferB.assign (n / 4, {});
    fft = std::make_unique<juce::dsp::FFT> (fftOrderFor (numSamples));
    frameLength = numSamples;

    const float piOverN = 3.1415927f / (float) numSamples;
    for (size_t i = 0; i < n; ++i)
        window[i] = (float) std::sin (((double) i + 0.5) * (double) piOverN);

    twiddles.assign (n / 4, {});
    for (size_t j = 0; j < n / 4; ++j)
    {
        const float theta = (float) (((double) j + 0.125) / (double) numSamples) * -6.2831855f;
        twiddles[j] = { std::cos (theta), std::sin (theta) };
    }

    const float forwardScale = (float) (2.0 / std::sqrt ((double) numSamples));
    const float inverseScale = (float) (8.0 / std::sqrt ((double) numSamples));
    forwardPostTwiddles.resize (n / 4);
    inversePostTwiddles.resize (n / 4);
    for (size_t j = 0; j < n / 4; ++j)
    {
        forwardPostTwiddles[j] = { twiddles[j].real() * forwardScale, twiddles[j].imag() * forwardScale };
        inversePostTwiddles[j] = { twiddles[j].real() * inverseScale, twiddles[j].imag() * inverseScale };
    }
}

void Mdct::forward (const float* ring, int start, float* coefficients)
{
    const int n = frameLength;
    const int quarter = n / 4;
    const int half = n / 2;
    const float* w = window.data();

    // The folded frame straight from the ring: entry i of the windowed frame
    // rotated by a quarter, the quarter that wraps round negated.
    const auto folded = [ring, w, start, n, quarter] (int i)
    {
        if (i >= quarter)
        {
            int r = start + i - quarter;
            r = r >= n ? r - n : r;
            return ring[r] * w[i - quarter];
        }
        int r = start + i + n - quarter;
        r = r >= n ? r - n : r;
        return -(ring[r] * w[i + n - quarter]);
    };

    auto* a = fftBufferA.data();
    const auto* tw = twiddles.data();
    for (int k = 0; k < quarter; ++k)
    {
        const float u = (folded (2 * k) - folded (n - 1 - 2 * k)) * 0.5f;
        const float v = (folded (half + 2 * k) - folded (half - 1 - 2 * k)) * -0.5f;
        a[k] = multiply ({ u, v }, tw[k].real(), tw[k].imag());
    }

    auto* b = fftBufferB.data();
    fft->perform (a, b, false);

    const auto* post = forwardPostTwiddles.data();
    for (int k = 0; k < quarter; ++k)
    {
        b[k] = multiply (b[k], post[k].real(), post[k].imag());
        coefficients[2 * k] = b[k].real();
        coefficients[half - 1 - 2 * k] = -b[k].imag();
    }
}

void Mdct::inverseAdd (const float* coefficients, float* ring, int start)
{
    const int n = frameLength;
    const int quarter = n / 4;
    const int half = n / 2;
    const float* w = window.data();
    auto* a = fftBufferA.data();
    auto* b = fftBufferB.data();
    const auto* tw = twiddles.data();

    for (int k = 0; k < quarter; ++k)
        b[k] = multiply ({ 0.5f * coefficients[2 * k], 0.5f * coefficients[half - 1 - 2 * k] },
                         tw[k].real(), tw[k].imag());

    fft->perform (b, a, false);

    // Entry i of the unfolded frame goes to the ring at start + i - N/4 with
    // the window there, added, or for the first quarter at start + 3N/4 + i,
    // subtracted. Each ring position receives exactly one entry.
    const int addLength = n - quarter;
    const auto place = [ring, w, start, n, quarter, addLength] (int i, float value)
    {
        if (i >= quarter)
        {
            int r = start + i - quarter;
            r = r >= n ? r - n : r;
            ring[r] += value * w[i - quarter];
        }
        else
        {
            int r = start + addLength + i;
            r = r >= n ? r - n : r;
            ring[r] -= value * w[addLength + i];
        }
    };

    // Each transformed value is an even entry of the frame, and negated the
    // odd entry that mirrors it.
    const auto* post = inversePostTwiddles.data();
    for (int k = 0; k < quarter; ++k)
    {
        a[k] = multiply (a[k], post[k].real(), post[k].imag());
        const float re = a[k].real();
        const float im = a[k].imag();
        place (2 * k, re);
        place (n - 1 - 2 * k, -re);
        place (half + 2 * k, im);
        place (half - 1 - 2 * k, -im);
    }
}
} // namespace vesk
