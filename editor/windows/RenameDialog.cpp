/*
 * Opens the shared name window under the title "Rename", prefilled with the current name.
 */
#include "RenameDialog.h"

RenameDialog::RenameDialog() : PresetNameDialog("Rename") {}

RenameDialog* RenameDialog::Launch(juce::Component* openedFrom, const juce::String& currentName, Done done)
{
    auto* window = new RenameDialog();
    window->Run(openedFrom, currentName, std::move(done));
    return window;
}
