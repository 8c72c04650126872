/*
 * Checks the processor's parameter records against fixed tables: ids, names, storage keys, kinds,
 * ranges and defaults in parameter order, and the help texts. It also checks the normalised
 * conversions of the ratio, choice and toggle parameters, the fixed processor properties and the
 * accepted bus layouts. Finally it checks the engine and a channel state before any preparation.
 * Each record in processor.info must point at the same parameter object the processor reports at
 * that index.
 */
#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
// Expected values for one record: hostName is what the parameter reports to a host, name is the
// record's own name, and key is the attribute name used in saved state.
struct RecordCase
{
    const char* id;
    const char* hostName;
    const char* name;
    const char* key;
    ParameterKind kind;
    float min, max;
    float defaultValue; // in the parameter's own range (choice: index)
};

// One row per parameter, in index order. For the choice row, the default 8 is an index into the
// twelve choices; for ratio, the default is the top of its 1 to 100 range.
const RecordCase recordCases[] = {
    { "dynamicthresh", "dynamic threshold", "Dynamic threshold", "Dynamicthreshold", ParameterKind::continuous, 0, 1, 0.5f },
    { "staticthresh", "static threshold", "Static threshold", "Staticthreshold", ParameterKind::continuous, 0, 1, 0 },
    { "spreadwidth", "smoothness", "Smoothness", "Smoothness", ParameterKind::continuous, 0, 10, 2 },
    { "quantization", "quantization", "Quantization", "Quantization", ParameterKind::continuous, 0, 100, 0 },
    { "speed", "speed", "Speed", "Speed", ParameterKind::continuous, 0, 1, 0 },
    { "mdctsize", "frequency resolution", "Frequency resolution", "Frequencyresolution", ParameterKind::choice, 0, 10, 8 },
    { "lossp", "stick probability", "Stick probability", "Stickprobability", ParameterKind::continuous, 0, 1, 0 },
    { "lossq", "stick length", "Stick length", "Sticklength", ParameterKind::continuous, 0, 3, 0.5f },
    { "bias", "bias", "Bias", "Bias", ParameterKind::continuous, -2, 2, 0 },
    { "curve", "curve", "Curve", "Curve", ParameterKind::continuous, 0, 1, 1 },
    { "mix", "mix", "Mix", "Mix", ParameterKind::continuous, 0, 100, 100 },
    { "ratio", "gate ratio", "Ratio", "Ratio", ParameterKind::continuous, 1, 100, 100 },
    { "sticktoggle", "Stick toggle", "Stick Toggle", "StickToggle", ParameterKind::toggle, 0, 1, 0 },
};
} // namespace

TEST (Records, TableInParameterOrder)
{
    VeskAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // The processor itself lists thirteen parameters, while the hosted instance shows fourteen.
    ASSERT_EQ (parameters.size(), 13);

    for (int i = 0; i < 13; ++i)
    {
        SCOPED_TRACE (i);
        const auto& expected = recordCases[i];
        const auto& record = processor.info[i];
        // The record must hold the very parameter object the processor lists at the same index.
        EXPECT_EQ (record.parameter, parameters[i]);
        EXPECT_EQ (record.parameter->getParameterID(), expected.id);
        // A limit of 100 characters means no host name is shortened.
        EXPECT_EQ (record.parameter->getName (100), expected.hostName);
        EXPECT_EQ (record.name, expected.name);
        EXPECT_EQ (record.key.toString(), expected.key);
        EXPECT_EQ (record.kind, expected.kind);
        EXPECT_EQ (record.min, expected.min);
        EXPECT_EQ (record.max, expected.max);
        // Each record starts active, not hovered, and with no component attached.
        EXPECT_TRUE (record.active);
        EXPECT_FALSE (record.hovered);
        EXPECT_EQ (record.component, nullptr);
        EXPECT_EQ (record.parameter->getLabel(), "");
        EXPECT_TRUE (record.parameter->isAutomatable());
        EXPECT_FALSE (record.parameter->isMetaParameter());

        auto* ranged = record.parameter;
        // Both the declared default and the current value, converted back to the plain range, must
        // equal the table's default, so a new processor starts at its defaults.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getValue()), expected.defaultValue);
    }
}

TEST (Records, HelpTextsInParameterOrder)
{
    const char* const helpTexts[] = {
        "This slider shifts the level of the dynamic threshold up or down by the same amount for all frequencies. At zero, no dynamic threshold is applied, so the speed and masking distance knobs have no effect.",
        "This slider shifts the level of the static threshold up or down by the same amount for all frequencies. At zero, no static threshold is applied, so the curve knob has no effect.",
        "This knob controls how far the energy in a band will spread when calculating the dynamic threshold. Higher values focus the sound to its strongest frequency components.",
        "Quantization works a bit like bit reduction in a bitcrusher, decreasing the precision of the amplitudes. A setting of 0 means no quantization.",
        "Speed controls the rate the dynamic threshold responds to new inputs. At lower speed values, Vesk has a bubblier sound. High speed values bring out attacks, which are able to pass through unfiltered.",
        "Frequency resolution is the level of detail we use in the transform. Higher frequency resolution gives a smoother sound, but introduces more latency.",
        "Stick probability is the proportion of time spent stuck. At 0, the sound will never get stuck, at 0.5 it will be stuck about half the time.",
        "The average length in seconds that the sound will stay stuck for. The exact length of each stick is random.",
        "Bias tilts the thresholds towards the low or high frequencies. At 0, there is no bias towards low or high frequencies.",
        "The curve knob interpolates between a flat static threshold at 0, and the absolute threshold of hearing for humans at 1.",
        "The balance between input and processed signal returned by the plugin.",
        "Ratio controls the strength of the gate at attenuating sounds below its threshold. At a high ratio, the gate silences frequencies below the threshold; at a ratio of 1, the gate has no effect.",
        "Freeze Vesk in the stuck position",
    };
    // Compilation fails if the number of texts and the number of parameters differ.
    static_assert (std::size (helpTexts) == ParamIndex::numParameters);

    VeskAudioProcessor processor;
    for (int i = 0; i < ParamIndex::numParameters; ++i)
        EXPECT_EQ (processor.info[i].helpText, helpTexts[i]) << "record " << i;
}

TEST (Records, NormalisedValueConversions)
{
    VeskAudioProcessor processor;
    auto* ratio = processor.info[ParamIndex::ratio].parameter;
    // This skew places 10 at the normalised midpoint of 1 to 100, the geometric middle of the
    // range.
    EXPECT_FLOAT_EQ (ratio->getNormalisableRange().skew, 0.28906482f);
    // Ratio's default of 100, the top of its range, is normalised 1.
    EXPECT_EQ (ratio->getValue(), 1.0f);
    EXPECT_NEAR (ratio->convertFrom0to1 (0.5f), 10.0f, 1e-4f);
    // The bottom of the normalised range maps exactly to 1.
    EXPECT_EQ (ratio->convertFrom0to1 (0.0f), 1.0f);

    auto* resolution = static_cast<juce::AudioParameterChoice*> (processor.info[ParamIndex::mdctsize].parameter);
    // Twelve choices with an empty first entry, so the default index 8 is normalised 8/11 and
    // selects 512.
    EXPECT_EQ (resolution->choices,
               juce::StringArray ({ "", "4", "8", "16", "32", "64", "128", "256", "512", "1024", "2048", "4096" }));
    auto* resolutionParameter = processor.info[ParamIndex::mdctsize].parameter;
    EXPECT_FLOAT_EQ (resolutionParameter->getValue(), 8.0f / 11.0f);
    resolutionParameter->setValue (0.0f);
    EXPECT_EQ (resolution->getIndex(), 0);
    EXPECT_EQ (resolution->getCurrentValueAsText(), "");

    auto* toggle = processor.info[ParamIndex::sticktoggle].parameter;
    // The toggle is on from normalised 0.5 upward and off just below it.
    toggle->setValue (0.5f);
    EXPECT_TRUE (static_cast<juce::AudioParameterBool*> (toggle)->get());
    toggle->setValue (0.49f);
    EXPECT_FALSE (static_cast<juce::AudioParameterBool*> (toggle)->get());
}

TEST (Processor, NameLatencyMidiProgramsAndBusesAreFixed)
{
    VeskAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Vesk");
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // There is one program: selecting another or renaming it changes nothing visible.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "x");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    // The processor declares no bypass parameter of its own.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
}

TEST (Processor, LayoutRule)
{
    VeskAudioProcessor processor;
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    // Only matching mono or stereo on both sides is accepted; mismatched, surround or disabled
    // buses are refused.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Engine, UnpreparedBeforeTheFirstActivation)
{
    VeskAudioProcessor processor;
    const auto& engine = processor.engine;
    // Until prepareToPlay, the engine holds no buffers, kernel or transform and is neither stuck
    // nor frozen, both in its own flags and in those published for display.
    EXPECT_TRUE (engine.display.inputLevels.empty());
    EXPECT_TRUE (engine.display.biasLevels.empty());
    EXPECT_TRUE (engine.channels.empty());
    EXPECT_TRUE (engine.kernel.empty());
    EXPECT_EQ (engine.kernelLength, 0);
    EXPECT_EQ (engine.mdct, nullptr);
    EXPECT_FALSE (engine.stuck);
    EXPECT_FALSE (engine.stuckShown);
    EXPECT_FALSE (engine.frozen);
    EXPECT_FALSE (engine.displayData()->stuckShown.load());
    EXPECT_FALSE (engine.displayData()->frozen.load());
}

TEST (Engine, ChannelStateCarriesBothTables)
{
    const vesk::ChannelState state;
    // Band edges run from 0 to 25000, with 2000 at index 13; the frequency and power table has its
    // lowest power at index 38, near 3359 Hz.
    EXPECT_EQ (state.bandEdges[0], 0.0f);
    EXPECT_EQ (state.bandEdges[13], 2000.0f);
    EXPECT_EQ (state.bandEdges[25], 25000.0f);
    EXPECT_EQ (state.athTable[0].frequency, 86.13f);
    EXPECT_EQ (state.athTable[0].power, 386.366974f);
    EXPECT_EQ (state.athTable[105].frequency, 19982.81f);
    EXPECT_EQ (state.athTable[105].power, 6309573.5f);
    EXPECT_NEAR (state.athTable[38].power, 0.317687f, 1e-6f); // 3359.18 Hz, the minimum
    // Smoothing starts at 1, and everything sized at preparation starts empty.
    EXPECT_EQ (state.smoothingAlpha, 1.0f);
    EXPECT_EQ (state.lastTau, 0.0f);
    EXPECT_TRUE (state.spectrum.empty());
    EXPECT_TRUE (state.tilt.empty());
    EXPECT_TRUE (state.smoothedPower.empty());
}
