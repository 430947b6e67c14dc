/*
 * Makes a private directory and points HOME and XDG_CONFIG_HOME at it, so settings paths built
 * from ~ land inside; the destructor deletes it, except when mkdtemp failed and the shared /tmp
 * stands in.
 */
#include "PluginTestHome.h"

#include <cstdlib>
#include <stdlib.h>

PluginTestHome::PluginTestHome()
{
    char pattern[] = "/tmp/caldrine-plugin-tests-XXXXXX";
    const char* made = mkdtemp(pattern);
    path = made != nullptr ? made : "/tmp";
    setenv("HOME", path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
}

PluginTestHome::~PluginTestHome()
{
    if (path != "/tmp")
        juce::File(path).deleteRecursively();
}

juce::File PluginTestHome::SettingsFolder()
{
    return juce::File("~/.config").getChildFile("Zentravo").getChildFile("Caldrine 6");
}

juce::File PluginTestHome::PrefsFile() { return SettingsFolder().getChildFile("Caldrine 6 Prefs.xml"); }
