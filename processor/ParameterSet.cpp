/*
 * Defines the thirteen parameters in one table and turns each row into a framework parameter.
 * buildParameters creates them all and copies each row's name, help text, range and kind into the
 * processor's records. It also seeds the fallback values that readParameter returns for a NaN.
 * Parameters reach the framework only after all exist, in table order, which is the order the host
 * lists them. Keys derived from the names then become the attribute names of the saved state.
 */
#include "processor/VeskAudioProcessor.h"

namespace
{
// One parameter's description: id and hostName go to the framework parameter, while name and
// helpText go only to the record.
struct ParameterRow
{
    const char* id;
    const char* hostName;
    const char* name;
    ParameterKind kind;
    float min, max; // the control's range; also the float parameter's range
    // Used by the float parameters and as the first fallback value; the choice and toggle set
    // their own defaults in makeParameter, matching the rows' 8 and 0.
    float defaultValue;
    const char* helpText;
};

// Indexed by ParamIndex, so each row's position must match its enumerator; for example mdctsize is
// sixth and lossp comes before lossq.
const ParameterRow parameterRows[ParamIndex::numParameters] = {
    { "dynamicthresh", "dynamic threshold", "Dynamic threshold", ParameterKind::continuous, 0.0f, 1.0f, 0.5f,
      "This slider shifts the level of the dynamic threshold up or down by the same amount for all frequencies. At zero, no dynamic threshold is applied, so the speed and masking distance knobs have no effect." },
    { "staticthresh", "static threshold", "Static threshold", ParameterKind::continuous, 0.0f, 1.0f, 0.0f,
      "This slider shifts the level of the static threshold up or down by the same amount for all frequencies. At zero, no static threshold is applied, so the curve knob has no effect." },
    { "spreadwidth", "smoothness", "Smoothness", ParameterKind::continuous, 0.0f, 10.0f, 2.0f,
      "This knob controls how far the energy in a band will spread when calculating the dynamic threshold. Higher values focus the sound to its strongest frequency components." },
    { "quantization", "quantization", "Quantization", ParameterKind::continuous, 0.0f, 100.0f, 0.0f,
      "Quantization works a bit like bit reduction in a bitcrusher, decreasing the precision of the amplitudes. A setting of 0 means no quantization." },
    { "speed", "speed", "Speed", ParameterKind::continuous, 0.0f, 1.0f, 0.0f,
      "Speed controls the rate the dynamic threshold responds to new inputs. At lower speed values, Vesk has a bubblier sound. High speed values bring out attacks, which are able to pass through unfiltered." },
    { "mdctsize", "frequency resolution", "Frequency resolution", ParameterKind::choice, 0.0f, 10.0f, 8.0f,
      "Frequency resolution is the level of detail we use in the transform. Higher frequency resolution gives a smoother sound, but introduces more latency." },
    { "lossp", "stick probability", "Stick probability", ParameterKind::continuous, 0.0f, 1.0f, 0.0f,
      "Stick probability is the proportion of time spent stuck. At 0, the sound will never get stuck, at 0.5 it will be stuck about half the time." },
    { "lossq", "stick length", "Stick length", ParameterKind::continuous, 0.0f, 3.0f, 0.5f,
      "The average length in seconds that the sound will stay stuck for. The exact length of each stick is random." },
    { "bias", "bias", "Bias", ParameterKind::continuous, -2.0f, 2.0f, 0.0f,
      "Bias tilts the thresholds towards the low or high frequencies. At 0, there is no bias towards low or high frequencies." },
    { "curve", "curve", "Curve", ParameterKind::continuous, 0.0f, 1.0f, 1.0f,
      "The curve knob interpolates between a flat static threshold at 0, and the absolute threshold of hearing for humans at 1." },
    { "mix", "mix", "Mix", ParameterKind::continuous, 0.0f, 100.0f, 100.0f,
      "The balance between input and processed signal returned by the plugin." },
    { "ratio", "gate ratio", "Ratio", ParameterKind::continuous, 1.0f, 100.0f, 100.0f,
      "Ratio controls the strength of the gate at attenuating sounds below its threshold. At a high ratio, the gate silences frequencies below the threshold; at a ratio of 1, the gate has no effect." },
    { "sticktoggle", "Stick toggle", "Stick Toggle", ParameterKind::toggle, 0.0f, 1.0f, 0.0f,
      "Freeze Vesk in the stuck position" },
};

std::unique_ptr<juce::RangedAudioParameter> makeParameter (int index, const ParameterRow& row)
{
    const juce::ParameterID id { row.id, 1 };

    // Twelve entries, one per resolutionSizes slot. Default index 8 shows "256" and runs hop
    // resolutionSizes[8] = 256. The empty first entry runs hop 4 like index 1.
    if (row.kind == ParameterKind::choice)
        return std::make_unique<juce::AudioParameterChoice> (
            id, row.hostName,
            juce::StringArray { "", "4", "8", "16", "32", "64", "128", "256", "512", "1024", "2048", "4096" }, 8);

    if (row.kind == ParameterKind::toggle)
        return std::make_unique<juce::AudioParameterBool> (id, row.hostName, false);

    juce::NormalisableRange<float> range (row.min, row.max);
    // Puts ratio 10 at the middle of the normalised range 1 to 100, so a normalised 0.5 gives
    // ratio 10 rather than 50.5.
    if (index == ParamIndex::ratio)
        range.setSkewForCentre (10.0f);
    return std::make_unique<juce::AudioParameterFloat> (id, row.hostName, range, row.defaultValue);
}
} // namespace

void VeskAudioProcessor::buildParameters()
{
    // The unique_ptrs own each parameter until registration, so one that was created before a
    // later creation throws is still freed.
    std::unique_ptr<juce::RangedAudioParameter> created[ParamIndex::numParameters];
    for (int i = 0; i < ParamIndex::numParameters; ++i)
    {
        const auto& row = parameterRows[i];
        created[i] = makeParameter (i, row);
        auto& record = info[i];
        // A raw pointer; once addParameter takes ownership, the processor base keeps the parameter
        // alive.
        record.parameter = created[i].get();
        record.name = row.name;
        record.helpText = row.helpText;
        record.min = row.min;
        record.max = row.max;
        record.kind = row.kind;
        // Before the first block, a NaN read from this parameter returns this default.
        lastGoodValue[i] = row.defaultValue;
    }

    // Registered only once all exist; the host lists them in this order.
    for (auto& parameter : created)
        addParameter (parameter.release());

    for (auto& record : info)
        record.active = true;

    // Spaces are removed, so "Dynamic threshold" gives the key "Dynamicthreshold". Renaming a
    // parameter renames its state attribute, and states saved under the old key then read it as
    // missing, which is 0.
    for (auto& record : info)
        record.key = juce::Identifier (juce::String::fromUTF8 (record.name.c_str()).removeCharacters (" "));
}
