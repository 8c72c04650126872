#include "SpectralGate.h"

#include <algorithm>

namespace vesk
{
void SpectralGate::streamBlock (float* const* channelData, int numSamples, int numBufferChannels)
{
    // A buffer with fewer channels than prepared: the missing ones stream silence.
    const auto available = numBufferChannels < 0 ? channels.size()
                                                 : std::min (channels.size(), (size_t) numBufferChannels);

    handOver->frozen.store (frozen, std::memory_order_relaxed);

    // Only a failed preparation leaves the transform unfitted to the rings.
    if (mdct == nullptr || mdct->frameLength != frameLength)
        return;

    const int n = frameLength;
    const int half = n / 2;
    const float dryGain = 1.0f - wetMix;
    const float wetGain = wetMix;
    bool frameRan = false;
    streaming = true;

    for (int done = 0; done < numSamples;)
    {
        const int pos = framePos;
        if (pos == 0 || pos == half)
        {
            // Clear the half this frame's second half lands on: it has just been read out.
            const int cleared = pos == 0 ? half : 0;
            for (auto& ch : channels)
                std::fill_n (ch.outputRing.data() + cleared, half, 0.0f);
            processFrame (pos);
            frameRan = true;
        }

        const int boundary = pos < half ? half : n;
        const int count = std::min (numSamples - done, boundary - pos);

        for (size_t c = available; c < channels.size(); ++c)
            std::fill_n (channels[c].inputRing.data() + pos, count, 0.0f);

        for (size_t c = 0; c < available; ++c)
        {
            float* __restrict io = channelData[c] + done;
            float* __restrict in = channels[c].inputRing.data() + pos;
            const float* __restrict out = channels[c].outputRing.data() + pos;
            for (int j = 0; j < count; ++j)
            {
                const float dry = in[j];
                in[j] = io[j];
                io[j] = dry * dryGain + out[j] * wetGain;
            }
        }

        framePos = pos + count == n ? 0 : pos + count;
        done += count;
    }

    streaming = false;
    displayPending = displayPending || frameRan;
    if (frameRan)
        handOver->stuckShown.store (stuckShown, std::memory_order_relaxed);

    // Curves nobody has looked at yet would only be overwritten unseen.
    if ((displayPending || displayDirty) && handOver->lastPublicationTaken())
    {
        if (displayPending)
            updateDisplay();
        publishDisplay();
        displayPending = false;
        displayDirty = false;
    }
}
} // namespace vesk
