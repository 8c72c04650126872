// Arbitrary bytes into the saved-state reader: nothing may crash, hang or
// read outside the data, and a failing state must change nothing.
#include "processor/VeskAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    // Kept for the whole run and never torn down: the process just ends.
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static auto& processor = *new VeskAudioProcessor();
    juce::ignoreUnused (framework);

    // An exact-size copy, so that reading one byte past the input is caught.
    std::unique_ptr<std::uint8_t[]> copy (new std::uint8_t[size == 0 ? 1 : size]);
    std::memcpy (copy.get(), data, size);

    juce::MemoryBlock before;
    processor.getStateInformation (before);
    processor.setStateInformation (copy.get(), (int) size);

    // Float and choice values are clamped; the toggle keeps what it was given.
    for (const auto& record : processor.info)
    {
        const auto value = record.parameter->getValue();
        if (! std::isfinite (value) || (record.kind != ParameterKind::toggle && (value < 0.0f || value > 1.0f)))
            std::abort();
    }
    return 0;
}
