#pragma once

#include <array>

// Indices of the thirteen parameters, shared by the records, the block
// processing, the editor's panels and the graph's highlight.
namespace ParamIndex
{
enum : int
{
    dynamicthresh = 0,
    staticthresh,
    spreadwidth,
    quantization,
    speed,
    mdctsize,
    lossp,
    lossq,
    bias,
    curve,
    mix,
    ratio,
    sticktoggle,
    numParameters
};
} // namespace ParamIndex

// Hop sizes selected by the frequency-resolution choice; index 0 is the
// empty first choice and runs the same hop as index 1.
constexpr std::array<int, 12> resolutionSizes { 4, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096 };
