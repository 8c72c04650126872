#include "processor/VeskAudioProcessor.h"

void VeskAudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (1024, (float) sampleRate, juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels()));
}

void VeskAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}
