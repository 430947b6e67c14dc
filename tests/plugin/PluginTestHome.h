// A fresh temporary home folder for the life of the test process: JUCE places the
// per-user settings folder (~/.config/Zentravo/Caldrine 6) under it.
#pragma once
#include <juce_core/juce_core.h>

#include <string>

class PluginTestHome
{
public:
    PluginTestHome();
    ~PluginTestHome();

    // ~/.config/Zentravo/Caldrine 6
    static juce::File SettingsFolder();
    static juce::File PrefsFile();

private:
    std::string path;
};
