// What the editor's commands do around a save of the user preset file: ask for
// the name, save, and tell the user when the file could not be written.
// Message thread.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZtPluginPresetMgr;

// An alert that saving the user presets failed and the file was left as it was.
// Returns the alert window (JUCE deletes it when it is dismissed).
juce::Component* ShowPresetSaveFailure(const juce::File& file);

// An alert that an import read only part of file, or nothing: how many presets
// were imported and that the rest of the file could not be read. Returns the
// alert window.
juce::Component* ShowPresetImportShortfall(const juce::File& file, int imported);

// Save As: the name window, then the active set saved as a new user preset under
// the typed name (any name), the failure alert when the save fails. The window is
// opened from editor (a component that goes before the manager does) and closes
// with it, saving nothing. done (optional) hears whether a preset was saved.
void RunSaveAsUserPreset(ZtPluginPresetMgr& mgr, juce::Component& editor, std::function<void(bool saved)> done = {});
