// The Rename window of the user preset manager: the Save As content, titled
// "Rename", holding the preset's current name. Message thread.
#pragma once
#include "SaveAsDialog.h"

class RenameDialog : public PresetNameDialog
{
public:
    // Opens the window with currentName selected and returns it (JUCE deletes it
    // after done has run). It closes unseen with openedFrom (ZtWindows::RunModal).
    static RenameDialog* Launch(juce::Component* openedFrom, const juce::String& currentName, Done done);

private:
    RenameDialog();
};
