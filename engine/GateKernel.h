#pragma once

namespace vesk::frame
{
// The gate's arithmetic for count coefficients that it acts on (threshold
// above a non-zero smoothed power, both non-zero), several at a time:
// out[i] = the gated x[i], T = 10 log10 (threshold[i]) and the level
// 10 log10 (x[i]^2) in single precision, the power of ten in double
// precision, as frame::gate computes them one by one; results agree with it
// to rounding. out may alias x.
void gateActing (const float* x, const float* threshold, int count, float ratio, float* out);
} // namespace vesk::frame
