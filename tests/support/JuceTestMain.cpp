#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The tests run on the thread that initialises the framework, which thereby
// becomes its message thread, as a host's UI thread does.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
