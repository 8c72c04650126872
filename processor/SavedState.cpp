#include "processor/VeskAudioProcessor.h"

void VeskAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void VeskAudioProcessor::setStateInformation (const void*, int) {}
