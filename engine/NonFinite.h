#pragma once

#include <cstdint>
#include <cstring>

// Values carried from frame to frame must not stay NaN or infinite once bad
// input has passed. The test reads the exponent bits, so it vectorises and
// holds under any floating-point mode; the repair runs only when needed.
namespace vesk
{
inline bool allFinite (const float* values, int count)
{
    std::uint32_t bad = 0;
    for (int i = 0; i < count; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, values + i, sizeof bits);
        bad |= (std::uint32_t) ((bits & 0x7f800000u) == 0x7f800000u);
    }
    return bad == 0;
}

// Restarts every non-finite entry from zero, leaves all others untouched.
inline void zeroNonFinite (float* values, int count)
{
    if (allFinite (values, count))
        return;

    for (int i = 0; i < count; ++i)
        if (! allFinite (values + i, 1))
            values[i] = 0.0f;
}
} // namespace vesk
