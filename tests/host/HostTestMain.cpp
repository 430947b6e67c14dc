// Test main of the host tests: a private HOME for the plug-in's per-user settings
// (inherited by every caldrine-host run), and JUCE's message manager.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "PluginTestHome.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    PluginTestHome home;
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
