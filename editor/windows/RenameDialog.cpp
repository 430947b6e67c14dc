/*
 * Opens a modal name window titled "Rename" with the preset's current name ready to edit.
 */
#include "RenameDialog.h"

RenameDialog::RenameDialog() : PresetNameDialog("Rename") {}

RenameDialog* RenameDialog::Launch(const juce::String& currentName, Done done)
{
    auto* window = new RenameDialog();
    window->Run(currentName, std::move(done));
    return window;
}
