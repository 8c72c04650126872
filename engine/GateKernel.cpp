#include "GateKernel.h"

#include <algorithm>
#include <cmath>

#if VESK_HAVE_XSIMD
#include <xsimd/xsimd.hpp>
#endif

namespace vesk::frame
{
#if VESK_HAVE_XSIMD
namespace
{
// The instruction set the engine is compiled for (SSE2 on any x86-64).
using Floats = xsimd::batch<float>;
using Doubles = xsimd::batch<double>;
constexpr int floatLanes = (int) Floats::size;
constexpr int doubleLanes = (int) Doubles::size;

// One batch; the exponent of each lane in single precision, its power of
// ten in double precision, rounded to float.
inline void gateBatch (const float* x, const float* threshold, const Floats& ratio, float* out)
{
    const Floats xs = Floats::load_unaligned (x);
    const Floats t = Floats (10.0f) * xsimd::log10 (Floats::load_unaligned (threshold));
    const Floats d = Floats (10.0f) * xsimd::log10 (xs * xs) - t;
    const Floats r = xsimd::select (d < Floats (0.0f), ratio, Floats (1.0f));
    // Powers of ten below 10^-64 round to float zero anyway; the library's
    // double power is only good down to about 10^-307.
    const Floats exponent = xsimd::max ((r * d + t) / Floats (20.0f), Floats (-64.0f));

    alignas (64) float exponents[floatLanes];
    alignas (64) float magnitudes[floatLanes];
    exponent.store_aligned (exponents);
    for (int i = 0; i < floatLanes; i += doubleLanes)
    {
        alignas (64) double wide[doubleLanes];
        for (int j = 0; j < doubleLanes; ++j)
            wide[j] = (double) exponents[i + j];
        alignas (64) double powers[doubleLanes];
        xsimd::exp10 (Doubles::load_aligned (wide)).store_aligned (powers);
        for (int j = 0; j < doubleLanes; ++j)
            magnitudes[i + j] = (float) powers[j];
    }

    const Floats m = Floats::load_aligned (magnitudes);
    xsimd::select (xs < Floats (0.0f), -m, m).store_unaligned (out);
}
} // namespace

void gateActing (const float* x, const float* threshold, int count, float ratio, float* out)
{
    const Floats r (ratio);
    int i = 0;
    for (; i + floatLanes <= count; i += floatLanes)
        gateBatch (x + i, threshold + i, r, out + i);

    if (i < count)
    {
        // The rest padded with harmless lanes.
        float xs[floatLanes], ts[floatLanes], results[floatLanes];
        std::fill_n (xs, floatLanes, 1.0f);
        std::fill_n (ts, floatLanes, 1.0f);
        std::copy (x + i, x + count, xs);
        std::copy (threshold + i, threshold + count, ts);
        gateBatch (xs, ts, r, results);
        std::copy_n (results, count - i, out + i);
    }
}
#else
// Without the vector library: one coefficient at a time.
void gateActing (const float* x, const float* threshold, int count, float ratio, float* out)
{
    for (int i = 0; i < count; ++i)
    {
        const float t = 10.0f * std::log10 (threshold[i]);
        const float d = 10.0f * std::log10 (x[i] * x[i]) - t;
        const float r = d < 0.0f ? ratio : 1.0f;
        const auto magnitude = (float) std::pow (10.0, (double) ((r * d + t) / 20.0f));
        out[i] = x[i] < 0.0f ? -magnitude : magnitude;
    }
}
#endif
} // namespace vesk::frame
