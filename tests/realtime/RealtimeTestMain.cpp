// Test main of the real-time tests: a private HOME for the per-user settings
// folder, JUCE's message manager on this thread, a symbolizer for the runtime's
// stack traces, and death tests that re-run this binary (a forked child of a
// process with JUCE's threads running would not be safe).
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "PluginTestHome.h"
#include "RealtimeGuard.h"

extern "C" void __rtsan_init();

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The runtime names functions and lines in its reports only with a symbolizer.
    rt::FindSymbolizer();
    __rtsan_init();
    PluginTestHome home;  // before JUCE resolves "~"
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
