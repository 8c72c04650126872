/*
 * Publish fills the writer's slot, then swaps it into the middle marked fresh; latest trades a
 * fresh middle slot for the reader's own.
 */
#include "DisplayHandOver.h"

#include <algorithm>

namespace vesk
{
DisplayHandOver::DisplayHandOver()
{
    for (auto& slot : slots)
        for (auto& curve : slot.curves)
            curve.assign (maxBins, 0.0f);
}

void DisplayHandOver::publish (const DisplayVectors& v)
{
    const std::vector<float>* source[numCurves] = { &v.inputLevels,  &v.outputLevels,  &v.thresholdLevels,
                                                    &v.biasLevels,   &v.staticLevels,  &v.dynamicLevels,
                                                    &v.spreadLevels };
    const auto bins = v.inputLevels.size();
    // Oversized publications are dropped, leaving the previous one on display.
    if (bins > (size_t) maxBins)
        return;

    auto& slot = slots[writing];
    for (int c = 0; c < numCurves; ++c)
    {
        const auto n = std::min (bins, source[c]->size());
        std::copy_n (source[c]->data(), n, slot.curves[(size_t) c].data());
        // Zeroes the entries a shorter curve leaves, so an earlier publication's values never
        // show.
        std::fill (slot.curves[(size_t) c].begin() + (long) n, slot.curves[(size_t) c].begin() + (long) bins, 0.0f);
    }
    slot.bins = (int) bins;
    slot.sequence = ++published;

    // The low two bits returned name the slot the writer fills next.
    const auto previous = middle.exchange ((std::uint8_t) (writing | freshBit), std::memory_order_acq_rel);
    writing = (std::uint8_t) (previous & 3);
}

const DisplayHandOver::Snapshot& DisplayHandOver::latest()
{
    if ((middle.load (std::memory_order_relaxed) & freshBit) != 0)
    {
        // Storing the plain index clears the fresh bit.
        const auto previous = middle.exchange (reading, std::memory_order_acq_rel);
        reading = (std::uint8_t) (previous & 3);
    }
    return slots[reading];
}
} // namespace vesk
