#pragma once

#include "DisplayVectors.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vesk
{
// Hands the engine's display curves and its two flags from the audio thread
// to the editor without a lock and without the audio thread ever waiting.
//
// Curves travel through a triple buffer: the writer fills its own slot and
// swaps it with the shared middle slot; the reader swaps the middle slot with
// its own when the middle one is fresh. Each slot is touched by one side at a
// time, the atomic exchange orders the hand-over, and every slot's storage is
// allocated once at construction with room for the largest hop, so nothing a
// reader holds is ever reallocated. The flags are plain atomics.
//
// The engine and the editor's controls share ownership of this object, so
// whichever of them dies last frees it: a control's timer can keep reading
// after the engine is gone.
class DisplayHandOver
{
public:
    static constexpr int maxBins = 4096;
    static constexpr int numCurves = 7;

    struct Snapshot
    {
        int bins = 0;
        std::uint64_t sequence = 0; // counts publications, 0 = none yet
        std::array<std::vector<float>, numCurves> curves; // in DisplayVectors order, bins entries used
    };

    DisplayHandOver();

    // Audio thread: copy the curves (all of one size) and publish them. Curves
    // larger than maxBins are not shown.
    void publish(const DisplayVectors& curves);

    // Message thread: the latest published curves; the pointer stays valid and
    // unchanged until the next call of latest().
    const Snapshot& latest();

    // Audio thread: whether the reader has taken the last publication (or
    // none was made yet). Until it has, a new one would only be overwritten
    // unseen, so the writer may skip building it.
    bool lastPublicationTaken() const { return (middle.load (std::memory_order_relaxed) & freshBit) == 0; }

    std::atomic<bool> stuckShown { false };
    std::atomic<bool> frozen { false };

private:
    static constexpr std::uint8_t freshBit = 4;

    std::array<Snapshot, 3> slots;
    std::atomic<std::uint8_t> middle { 1 };
    std::uint8_t writing = 0;
    std::uint8_t reading = 2;
    std::uint64_t published = 0;
};
} // namespace vesk
