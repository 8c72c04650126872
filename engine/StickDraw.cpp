/*
 * Builds a stick-generator seed by mixing wall-clock and steady-clock ticks with a process-wide
 * call counter scaled by the generator's increment.
 */
#include "StickDraw.h"

#include <atomic>
#include <chrono>

namespace vesk
{
std::uint64_t StickDraw::clockSeed()
{
    static std::atomic<std::uint64_t> calls { 0 };
    const auto count = calls.fetch_add (1, std::memory_order_relaxed);
    const auto wall = (std::uint64_t) std::chrono::system_clock::now().time_since_epoch().count();
    const auto steady = (std::uint64_t) std::chrono::steady_clock::now().time_since_epoch().count();
    return mix (wall ^ mix (steady + count * increment));
}
} // namespace vesk
