#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own step of its message loop (Linux).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// The tests' thread is the message thread; these run its loop for a while,
// as a host's UI thread does between user actions.
namespace harness
{
inline void pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Runs the loop until the condition holds or the time is up.
template <typename Condition>
bool pumpUntil (Condition&& condition, int milliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}
} // namespace harness
