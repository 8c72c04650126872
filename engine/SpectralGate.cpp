/*
 * Creates the engine's display hand-over and copies the current display curves into it on
 * publication.
 */
#include "SpectralGate.h"

namespace vesk
{
SpectralGate::SpectralGate() : handOver (std::make_shared<DisplayHandOver>()) {}

SpectralGate::~SpectralGate() = default;

void SpectralGate::publishDisplay()
{
    handOver->publish (display);
}
} // namespace vesk
