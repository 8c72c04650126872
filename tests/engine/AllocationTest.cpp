// Counts every heap allocation of the process, to show that the engine's
// steady state allocates nothing.
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

namespace
{
// Counting is switched on only around the measured loop, so allocations made during setup and by
// the test framework are not counted.
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };

// malloc(0) may return null, so size 0 is raised to 1; a failed allocation throws std::bad_alloc,
// as operator new must.
void* allocate (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// std::aligned_alloc needs the size to be a multiple of the alignment, so it is rounded up: size
// 100 at alignment 64 gives (100 + 63) / 64 × 64 = 128.
void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    const auto a = (std::size_t) alignment;
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

// These replace the global operators, so every new in the process, library code included, passes
// through the counter.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Both malloc and aligned_alloc memory is released with free, so every delete form simply calls
// free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace
{
using namespace vesk;
using namespace vesk::test;

TEST (Allocation, SteadyStateStreamingAllocatesNothing)
{
    juce::ScopedNoDenormals noDenormals;
    std::mt19937 gen (7);

    // Hops from tiny to large, each prepared in a fresh engine.
    for (int hop : { 4, 512, 4096 })
    {
        SpectralGate e;
        e.prepare (hop, 44100.0f, 2);
        setActive (e);
        e.pEnter = 0.3f;
        e.pLeave = 0.3f;

        const int maxBlock = 2048;
        auto signal = noise (2, maxBlock, (std::uint32_t) hop);
        signal[0][100] = std::numeric_limits<float>::quiet_NaN(); // the repair path too
        float* pointers[] = { signal[0].data(), signal[1].data() };

        e.streamBlock (pointers, 1); // the first frame sizes the smoothed powers

        allocations = 0;
        counting = true;
        for (int block = 0; block < 3000; ++block)
        {
            // Frozen for 50 of every 200 blocks, and displayDirty every seventh block, so the
            // freeze and display paths run inside the count.
            e.frozen = block % 200 < 50;
            e.displayDirty = block % 7 == 0;
            // Random sizes from 0 to maxBlock, including empty blocks, all within the buffers'
            // 2048 samples.
            e.streamBlock (pointers, std::uniform_int_distribution<int> (0, maxBlock) (gen));
        }
        // Counting stops before EXPECT_EQ, since building a failure message allocates.
        counting = false;
        EXPECT_EQ (allocations.load(), 0) << "hop " << hop;
    }
}
} // namespace
