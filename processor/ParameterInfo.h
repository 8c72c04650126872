#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

// Which control the editor builds for a parameter.
enum class ParameterKind : juce::int32
{
    continuous = 0, // juce::Slider
    choice = 1,     // juce::ComboBox
    toggle = 2      // StickBlinker
};

// What the plug-in's own code keeps beside each parameter's value. Index in
// the processor's array = parameter index everywhere in the plug-in.
struct ParameterInfo
{
    ParameterInfo() : label (juce::String(), juce::String()) {}

    juce::Identifier key;                            // display name without spaces; state attribute
    juce::RangedAudioParameter* parameter = nullptr; // owned by the processor base
    std::unique_ptr<juce::Component> component;      // the editor's control; outlives the editor
    ParameterKind kind = ParameterKind::continuous;
    float min = 0.0f;
    float max = 0.0f;
    std::string name;
    std::string helpText;
    juce::Label label;
    bool active = true;
    bool hovered = false;
};
