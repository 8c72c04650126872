#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

// What a host hears from the processor: gesture begins, values and gesture ends.
struct HostLog : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b' begin, 's' set, 'e' end
        int index;
        float value;
    };

    explicit HostLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ({ 's', index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'b', index, 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'e', index, 0.0f });
    }

    // "b5 s5 e5" for one gesture with a value on parameter 5.
    std::string pattern() const
    {
        std::string s;
        for (auto& e : events)
            s += (s.empty() ? "" : " ") + std::string (1, e.kind) + std::to_string (e.index);
        return s;
    }

    juce::AudioProcessor& processor;
    std::vector<Event> events;
};
