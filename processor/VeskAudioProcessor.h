/*
 * A JUCE effect processor that couples a vesk::SpectralGate engine to a table of parameter records
 * indexed by ParamIndex. It takes no MIDI, has one fixed program and no tail, and has an editor.
 * prepareToPlay, processBlock and the state calls are declared here. readParameter supplies the
 * per-block values, and lastGoodValue keeps each parameter's last finite reading.
 */
#pragma once

#include "engine/SpectralGate.h"
#include "processor/ParameterInfo.h"
#include "processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeskAudioProcessor : public juce::AudioProcessor
{
public:
    VeskAudioProcessor();
    ~VeskAudioProcessor() override;

    const juce::String getName() const override { return "Vesk"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Public so the editor and tests reach each record's parameter, control and flags directly;
    // tests even replace a record's parameter pointer with one of their own.
    ParameterInfo info[ParamIndex::numParameters];
    vesk::SpectralGate engine;

private:
    void buildParameters();
    float readParameter (int index);

    // The last finite value each parameter gave the block processing, in its
    // own range (the choice as its index); the default until a block ran.
    float lastGoodValue[ParamIndex::numParameters] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskAudioProcessor)
};
