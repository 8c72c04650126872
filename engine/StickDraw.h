#pragma once

#include <cstdlib>

namespace vesk
{
// One uniform draw from 0 to 1 from the process-wide C generator (seeded by
// the processor). Divides by the generator's own maximum, whatever it is.
inline float drawUniform()
{
    return (float) std::rand() / (float) RAND_MAX;
}
} // namespace vesk
