/*
 * Runs the Save As command from name prompt to result and raises the alerts for a failed save or a
 * partial import. Nothing here blocks: each function returns while its window is still open, and
 * the save itself happens later, in the dialog's callback. To done, a cancel and a failed save
 * look the same, false; only the failed save also shows an alert.
 */
#include "PresetSaving.h"

#include "ModalWindows.h"
#include "SaveAsDialog.h"
#include "ZtPluginPresetMgr.h"

juce::Component* ShowPresetSaveFailure(const juce::File& file)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Presets not saved",
                                           "The user presets could not be written to\n" + file.getFullPathName() +
                                               "\n\nThe file was left as it was.");
    // showMessageBoxAsync hands back no window, so the alert is picked up as the current modal
    // component. Fetch it before anything else goes modal.
    return juce::Component::getCurrentlyModalComponent();
}

juce::Component* ShowPresetImportShortfall(const juce::File& file, int imported)
{
    const juce::String path = file.getFullPathName();
    // The counts read "1 preset was" and "3 presets were"; 0 has its own title and text.
    if (imported == 0)
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "No presets imported",
                                               "No preset could be read from\n" + path + "\n\nNothing was imported.");
    else
        juce::AlertWindow::showMessageBoxAsync(
            juce::MessageBoxIconType::WarningIcon, "Presets partly imported",
            juce::String(imported) + (imported == 1 ? " preset was" : " presets were") + " imported from\n" + path +
                "\n\nThe rest of the file could not be read.");
    return juce::Component::getCurrentlyModalComponent();
}

void RunSaveAsUserPreset(ZtPluginPresetMgr& mgr, juce::Component& editor, std::function<void(bool)> done)
{
    // The manager lives as long as its editor: the window, closing with the editor,
    // never calls back into a manager that is gone.
    ZtPluginPresetMgr* manager = &mgr;
    SaveAsDialog::Launch(&editor, [manager, done](bool confirmed, const juce::String& name) {
        if (!confirmed)
        {
            if (done)
                done(false);
            return;
        }
        const bool saved = manager->SaveAsUserPreset(name.toRawUTF8());
        if (!saved)
            ShowPresetSaveFailure(manager->GetUserPresetFile());
        // The alert does not block, so done can run while it is still on screen.
        if (done)
            done(saved);
    });
}
