// Test main of the editor tests: a private HOME for the per-user settings folder,
// and JUCE's GUI initialised on this thread (the tests pump its message loop).
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

#include "PluginTestHome.h"
#include "XDisplaySetup.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest lists the tests before every run, also when it runs only other labels
    // on a machine with no display: listing opens no window.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    PluginTestHome home;  // before JUCE resolves "~"
    if (!PrepareDisplayForJuce())
    {
        std::fprintf(stderr, "editor_tests: no X display (run under xvfb-run -a)\n");
        return 1;
    }
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return result;
}
