#pragma once

#include "ChannelState.h"
#include "DisplayHandOver.h"
#include "DisplayVectors.h"
#include "Mdct.h"
#include "StickDraw.h"

#include <memory>
#include <vector>

namespace vesk
{
// The spectral gate: frame geometry, the random stick process, one state per
// channel, the transform and the settings the block processing writes before
// every block. Everything here but the hand-over belongs to the audio thread
// (and to the thread that activates the plug-in, while no audio runs).
class SpectralGate
{
public:
    SpectralGate();
    ~SpectralGate();
    SpectralGate (const SpectralGate&) = delete;
    SpectralGate& operator= (const SpectralGate&) = delete;

    // Fits the engine to a hop, a sample rate and a channel count. Throws
    // std::invalid_argument for a hop that is not a positive power of two,
    // and for hop 1 (too short for the transform) after fitting the channel
    // states; the previous transform then stays, and streamBlock does nothing
    // until a preparation succeeds.
    void prepare (int hop, float sampleRate, int numChannels);

    // One MDCT frame of every channel, frame start 0 or N/2.
    void processFrame (int frameStart);

    // Streams numSamples samples of the first numChannels channels in place.
    // After a preparation every channel's tilt must hold hop factors.
    // numBufferChannels, when given, is how many channels channelData holds.
    void streamBlock (float* const* channelData, int numSamples, int numBufferChannels = -1);

    // Copies the curves to the editor's side. streamBlock calls it at the end
    // of a block in which a frame ran or displayDirty was set (the block
    // processing sets it after rebuilding biasLevels), once the editor has
    // taken the previous copy. The frames of a block leave the display curves
    // to that moment, when they are computed from the block's last frame;
    // streamBlock hands over the freeze and stuck flags in every block itself.
    void publishDisplay();

    // The editor's read-only view; shared so it outlives the engine.
    std::shared_ptr<DisplayHandOver> displayData() const { return handOver; }

    DisplayVectors display;
    int frameLength = 0;
    int hop = 0;
    float pEnter = 0.0f;
    float pLeave = 0.0f;
    bool stuck = false;
    StickDraw stickDraw; // the processor seeds it from the clock
    std::vector<ChannelState> channels;
    int framePos = 0;
    float sampleRate = 0.0f;
    std::unique_ptr<Mdct> mdct;
    std::vector<float> kernel;
    int kernelLength = 0;
    int halfWidth = 0;
    float dynGain = 0.0f;
    float quantStep = 0.0f;
    float responseSpeed = 0.0f;
    float staticGain = 0.0f;
    float lastBias = 0.0f;
    bool biasCleared = true; // lastBias holds no bias: the next block rebuilds the tilts
    float curveAmount = 0.0f;
    float wetMix = 0.0f;
    float gateRatio = 1.0f;
    int numChannels = 0;
    bool stuckShown = false;
    bool frozen = false;
    bool displayDirty = false;

private:
    void processChannel (ChannelState& channel); // thresholds, gate and quantization of one channel
    void updateDisplay();

    // Scratch of the vectorised gate, hop entries each from the preparation on.
    std::vector<int> gateIndex;
    std::vector<float> gateValues;
    std::vector<float> gateThresholds;

    bool streaming = false;      // inside streamBlock: frames leave the display curves to its end
    bool displayPending = false; // frames ran whose curves are neither computed nor published

    std::shared_ptr<DisplayHandOver> handOver;
};
} // namespace vesk
