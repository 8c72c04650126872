#pragma once

#include <vector>

namespace vesk
{
// The engine's per-bin display curves in dB, one value per bin.
struct DisplayVectors
{
    std::vector<float> inputLevels;
    std::vector<float> outputLevels;
    std::vector<float> thresholdLevels;
    std::vector<float> biasLevels;
    std::vector<float> staticLevels;
    std::vector<float> dynamicLevels;
    std::vector<float> spreadLevels;
};
} // namespace vesk
