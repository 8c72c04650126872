#include "SpectralGate.h"

namespace vesk
{
SpectralGate::SpectralGate() : handOver (std::make_shared<DisplayHandOver>()) {}

SpectralGate::~SpectralGate() = default;

void SpectralGate::publishDisplay()
{
    handOver->publish (display);
    handOver->stuckShown.store (stuckShown, std::memory_order_relaxed);
    handOver->frozen.store (frozen, std::memory_order_relaxed);
}
} // namespace vesk
