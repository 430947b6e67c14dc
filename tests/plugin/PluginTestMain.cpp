// Test main of the processor tests: a private HOME for the per-user settings
// folder, and JUCE's message manager on this thread.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

#include "PluginTestHome.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    PluginTestHome home;  // before JUCE resolves "~"
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
