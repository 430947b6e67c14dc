#include "ZtPluginMenuBar.h"

#include "AboutDialog.h"
#include "BitmapFont.h"
#include "GuiImageFiles.h"
#include "PresetSaving.h"
#include "ProductInfo.h"
#include "ZtEditor.h"
#include "ZtPluginPresetMgr.h"
#include "ZtPresetMgr.h"
#include "ZtProcessor.h"
#include "ZtProcessorConfig.h"
#include "framework/ZtLog.h"

namespace
{
constexpr char kTag[] = "ZtPluginMenuBar";
}  // namespace

// The x positions overlap by one pixel from the copy button on (the next button
// excepted): the button images share their edge line. The rest of the 670-pixel
// bar stays empty.
const ZtPluginMenuBar::LayoutRow ZtPluginMenuBar::MenuBarLayoutTable[kRowCount] = {
    { GuiImageFiles::kTbBypass, 0, 0, 47, 30, 4 },
    { GuiImageFiles::kTbUndo, 47, 0, 41, 30, 2 },
    { GuiImageFiles::kTbCopy, 87, 0, 41, 30, 2 },
    { GuiImageFiles::kTbCacheA, 127, 0, 21, 30, 4 },
    { GuiImageFiles::kTbCacheB, 147, 0, 21, 30, 4 },
    { GuiImageFiles::kTbPrevious, 167, 0, 21, 30, 2 },
    { nullptr, 187, 6, 174, 18, 0 },
    { GuiImageFiles::kTbNext, 361, 0, 21, 30, 2 },
    { GuiImageFiles::kTbPreset, 381, 0, 41, 30, 2 },
    { GuiImageFiles::kTbTools, 421, 0, 41, 30, 2 },
};

ZtPluginMenuBar::ZtPluginMenuBar(ZtPluginPresetMgr* mgr, ZtEditor* ed, BitmapFont* labelFont)
    : layout(MenuBarLayoutTable), presetMgr(mgr), editor(ed), processor(ed != nullptr ? ed->getProcessor() : nullptr),
      font(labelFont), nameLabel(labelFont)
{
    ImageStrip* strips[kRowCount] = { &bypassStrip, &undoStrip, &copyStrip, &aStrip,      &bStrip,
                                      &prevStrip,   nullptr,    &nextStrip, &presetStrip, &toolsStrip };
    for (int row = 0; row < kRowCount; ++row)
        if (strips[row] != nullptr)
            *strips[row] = ImageStrip(getGuiImageFile(layout[row].image), 1, layout[row].frames);

    nameLabel.setText({});
    nameLabel.setHorizontalJustification(ZtStaticText::kJustifyCentre);
    nameLabel.setVerticalJustification(ZtStaticText::kJustifyCentre);
    // A name too long for the label shows its start and ends in "...": centred
    // and uncut, it lost both its ends with nothing to say so.
    nameLabel.setCutText(true);

    for (int row = 0; row < kRowCount; ++row)
    {
        if (row == kNameRow)
        {
            addAndMakeVisible(nameLabel);
            continue;
        }
        ZtImageButton& button = getButton(row);
        addAndMakeVisible(button);
        button.addListener(this);
        button.setImageStrip(strips[row], false);
        button.setClickingTogglesState(true);
    }
    presetButton.setTriggeredOnMouseDown(true);
    toolsButton.setTriggeredOnMouseDown(true);

    // A new preset manager starts with set A active.
    aButton.setToggleState(true, juce::dontSendNotification);
    startTimer(kNameRefreshMs);
}

ZtPluginMenuBar::~ZtPluginMenuBar()
{
    stopTimer();
    // An open chooser's callback is guarded; closing it here takes its window away
    // with the editor instead of leaving it over the host.
    chooser.reset();
}

// Any row without a case of its own ends at the tools button, kNameRow and out-of-range values
// included, so callers must sort out the name row first.
ZtImageButton& ZtPluginMenuBar::getButton(int row)
{
    switch (row)
    {
    case kBypassRow: return bypassButton;
    case kUndoRow: return undoButton;
    case kCopyRow: return copyButton;
    case kARow: return aButton;
    case kBRow: return bButton;
    case kPrevRow: return prevButton;
    case kNextRow: return nextButton;
    case kPresetRow: return presetButton;
    default: return toolsButton;
    }
}

// Positions come from the table alone, relative to the bar's top left corner; the bar's own size
// is not consulted, so nothing stretches with it.
void ZtPluginMenuBar::resized()
{
    for (int row = 0; row < kRowCount; ++row)
    {
        const LayoutRow& r = layout[row];
        juce::Component& c = row == kNameRow ? static_cast<juce::Component&>(nameLabel) : getButton(row);
        c.setBounds(r.x, r.y, r.width, r.height);
    }
}

// For changes that come from elsewhere. With a notification the click handler would run and write
// the bypass parameter again.
void ZtPluginMenuBar::setBypassState(bool state) { bypassButton.setToggleState(state, juce::dontSendNotification); }

void ZtPluginMenuBar::centreNameLabelVertically()
{
    nameLabel.setVerticalJustification(ZtStaticText::kJustifyCentre);
    nameLabel.repaint();
}

void ZtPluginMenuBar::centreNameLabelHorizontally()
{
    nameLabel.setHorizontalJustification(ZtStaticText::kJustifyCentre);
    nameLabel.repaint();
}

// The arrows and the preset menu work on bank 0 only. Null without a manager, so each caller tests
// the result.
ZtPresetMgr* ZtPluginMenuBar::firstBank() const { return presetMgr != nullptr ? presetMgr->GetBank(0) : nullptr; }

// One listener serves all nine buttons and tells them apart by address, so a new button needs a
// branch here as well as a row and a case in getButton.
void ZtPluginMenuBar::buttonClicked(juce::Button* button)
{
    if (button == &bypassButton)
        doBypassButton();
    else if (button == &undoButton)
        doUndoButton();
    else if (button == &copyButton)
        doCopyButton();
    else if (button == &aButton)
        doBankAButton();
    else if (button == &bButton)
        doBankBButton();
    else if (button == &prevButton)
        doLeftArrowButton();
    else if (button == &nextButton)
        doRightArrowButton();
    else if (button == &presetButton)
        doPresetButton();
    else if (button == &toolsButton)
        doToolsButton();
}

// ---------------------------------------------------------------- buttons

void ZtPluginMenuBar::doBypassButton()
{
    // The manager supplies both the editor and the parameter to write, so without it nothing is
    // sent. Example: a click on an unlit button turns the toggle on and writes 0.0; the next click
    // turns it off and writes 1.0.
    LogInfo(kTag, "doBypassButton");
    ZtEditor* ed = presetMgr != nullptr ? presetMgr->GetEditor() : nullptr;
    if (ed == nullptr)
        return;
    // The button shows bypass on while "Enable" is 0. The editor's parameter path
    // moves the host's bypass switch with it.
    ed->applyPresetValue(presetMgr->GetDescriptor().bypassParam, bypassButton.getToggleState() ? 0.0f : 1.0f);
}

void ZtPluginMenuBar::doUndoButton()
{
    LogInfo(kTag, "doUndoButton");
    if (presetMgr != nullptr)
        presetMgr->Undo();
    // The click left the toggle on. It is cleared silently because a notification would come back
    // through buttonClicked and undo a second time.
    undoButton.setToggleState(false, juce::dontSendNotification);
}

void ZtPluginMenuBar::doCopyButton()
{
    LogInfo(kTag, "doCopyButton");
    if (presetMgr != nullptr)
        presetMgr->CopyCurToOther();
    copyButton.setToggleState(false, juce::dontSendNotification);
}

void ZtPluginMenuBar::doBankAButton()
{
    LogInfo(kTag, "doBankAButton");
    // Clicking A while A is active must not apply the set again. The click has flipped the lit
    // button off by then, the guard skips the selection, and the last line lights the button
    // again.
    if (presetMgr != nullptr && presetMgr->GetActiveSet() != 0)
    {
        presetMgr->SelectA();  // makes A active and applies it
        bButton.setToggleState(false, juce::dontSendNotification);
    }
    aButton.setToggleState(true, juce::dontSendNotification);
}

void ZtPluginMenuBar::doBankBButton()
{
    LogInfo(kTag, "doBankBButton");
    // The mirror of doBankAButton: set 0 is A, and any other active set counts as B here, so only
    // a change from A selects and clears the other button.
    if (presetMgr != nullptr && presetMgr->GetActiveSet() == 0)
    {
        presetMgr->SelectB();
        aButton.setToggleState(false, juce::dontSendNotification);
    }
    bButton.setToggleState(true, juce::dontSendNotification);
}

void ZtPluginMenuBar::doLeftArrowButton()
{
    LogInfo(kTag, "doLeftArrowButton");
    // What happens at the first preset is left to the bank; the bar neither checks the index nor
    // touches the label, which follows on the next timer tick.
    if (ZtPresetMgr* bank = firstBank())
        bank->PrevPreset();
    prevButton.setToggleState(false, juce::dontSendNotification);
}

void ZtPluginMenuBar::doRightArrowButton()
{
    LogInfo(kTag, "doRightArrowButton");
    if (ZtPresetMgr* bank = firstBank())
        bank->NextPreset();
    nextButton.setToggleState(false, juce::dontSendNotification);
}

void ZtPluginMenuBar::doPresetButton()
{
    // Returns while the menu is still open. The button keeps its on state until presetMenuCallback
    // clears it.
    LogInfo(kTag, "doPresetButton");
    juce::Component::SafePointer<ZtPluginMenuBar> self(this);
    // The menu can outlast the editor; the SafePointer turns null when the bar is deleted, and the
    // choice is then dropped.
    createPresetMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&presetButton), [self](int id) {
        if (self != nullptr)
            self->presetMenuCallback(id);
    });
}

void ZtPluginMenuBar::doToolsButton()
{
    LogInfo(kTag, "doToolsButton");
    juce::Component::SafePointer<ZtPluginMenuBar> self(this);
    // Same pattern as the preset menu: the tools button stays on until toolsMenuCallback runs,
    // which JUCE also calls, with id 0, when the menu is dismissed.
    createToolsMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&toolsButton), [self](int id) {
        if (self != nullptr)
            self->toolsMenuCallback(id);
    });
}

// ---------------------------------------------------------------- preset menu

juce::PopupMenu ZtPluginMenuBar::createPresetMenu()
{
    // The user presets as the file holds them now: an instance in another host
    // process may have saved since this editor last read it. Unchanged, it is
    // not read again.
    if (presetMgr != nullptr)
        presetMgr->CheckUserPresetFile();
    juce::PopupMenu factory;
    juce::PopupMenu user;
    ZtPresetMgr* bank = firstBank();
    bool canSave = false;
    bool hasUser = false;
    if (bank != nullptr)
    {
        const int tick = bank->IsModified() ? -1 : bank->GetCurIndex();
        const juce::StringArray factoryNames = bank->GetFactoryPresetNames();
        const juce::StringArray userNames = bank->GetUserPresetNames();
        const int numFactory = factoryNames.size();
        // Preset ids share the id space with the commands: a preset whose id would
        // reach the first command is left out of the menu (and logged), never
        // offered under a command's id.
        int unlisted = 0;
        for (int i = 0; i < numFactory + userNames.size(); ++i)
        {
            const int id = i + 1;
            if (id >= kSaveAsId)
            {
                ++unlisted;
                continue;
            }
            juce::PopupMenu& menu = i < numFactory ? factory : user;
            const juce::String& name = i < numFactory ? factoryNames[i] : userNames[i - numFactory];
            menu.addItem(id, name, true, i == tick);
        }
        if (unlisted > 0)
            LogError(kTag, "preset menu: %d presets beyond id %d are not listed", unlisted, kSaveAsId - 1);
        canSave = bank->CanOverwrite() && bank->IsModified();
        hasUser = bank->GetNumUserPresets() > 0;
    }
    juce::PopupMenu menu;
    menu.addSubMenu("Factory", factory);
    menu.addSubMenu("User", user);
    menu.addItem(kSaveAsId, "Save As...", true, false);
    menu.addItem(kSaveId, "Save", canSave, false);
    menu.addItem(kImportId, "Import...", true, false);
    menu.addItem(kExportId, "Export...", true, false);
    menu.addItem(kUserPresetManagerId, "User Preset Manager", hasUser, false);
    return menu;
}

void ZtPluginMenuBar::presetMenuCallback(int id)
{
    LogInfo(kTag, "presetMenuCallback %d", id);
    ZtPresetMgr* bank = firstBank();
    if (id > 0 && id < kSaveAsId)
    {
        if (bank != nullptr)
            bank->SelectPreset(id - 1);  // clamps the index, then applies the preset
    }
    else if (id == kSaveAsId)
        runSaveAs();
    else if (id == kSaveId)
    {
        if (presetMgr != nullptr && !presetMgr->OverwriteUserPreset())
            ShowPresetSaveFailure(presetMgr->GetUserPresetFile());
    }
    else if (id == kImportId)
        runImport();
    else if (id == kExportId)
        runExport();
    else if (id == kUserPresetManagerId)
    {
        if (bank != nullptr)
            bank->EditUserPresets(this);
    }
    presetButton.setToggleState(false, juce::dontSendNotification);
}

void ZtPluginMenuBar::runSaveAs()
{
    // The name window, the save and, when the file stays as it was, the alert;
    // nothing runs once the bar is gone.
    if (presetMgr != nullptr)
        RunSaveAsUserPreset(*presetMgr, *this);
}

void ZtPluginMenuBar::runImport()
{
    // Import and export share this one member, so starting either destroys a chooser that is still
    // held from before.
    chooser = std::make_unique<juce::FileChooser>("Select file to open");
    juce::Component::SafePointer<ZtPluginMenuBar> self(this);
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [self](const juce::FileChooser& fc) {
                             if (self == nullptr)
                                 return;
                             // A cancelled chooser yields an empty File, which the test below
                             // filters out.
                             const juce::File file = fc.getResult();
                             if (file != juce::File())
                                 self->importFile(file);
                         });
}

void ZtPluginMenuBar::runExport()
{
    chooser = std::make_unique<juce::FileChooser>("Save file as");
    juce::Component::SafePointer<ZtPluginMenuBar> self(this);
    // The chooser itself asks before an existing file is replaced, which is why exportFile writes
    // without a question of its own.
    chooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting,
                         [self](const juce::FileChooser& fc) {
                             if (self == nullptr)
                                 return;
                             const juce::File file = fc.getResult();
                             if (file != juce::File())
                                 self->exportFile(file);
                         });
}

void ZtPluginMenuBar::importFile(const juce::File& file)
{
    // Read into the banks after what they hold, then the combined list is written
    // and the other instances are told; a file that reads nothing adds nothing.
    // Presets that could not be stored are not listed, and the user is told as
    // for any save; a file read only in part, or not at all, is told too.
    if (presetMgr == nullptr)
        return;
    const ZtPluginPresetMgr::ImportResult result = presetMgr->ImportUserPresets(file);
    if (result.read > 0 && !result.saved)
        ShowPresetSaveFailure(presetMgr->GetUserPresetFile());
    else if (!result.whole)
        ShowPresetImportShortfall(file, result.imported);
}

void ZtPluginMenuBar::exportFile(const juce::File& file)
{
    // A refused or failed export leaves the chosen file as it was: the user is told.
    if (presetMgr != nullptr && !presetMgr->WriteUserPresetFile(file))
        ShowPresetSaveFailure(file);
}

// ---------------------------------------------------------------- tools menu

juce::PopupMenu ZtPluginMenuBar::createToolsMenu() const
{
    // Built anew for each opening, so the manual's presence is checked each time.
    juce::PopupMenu menu;
    menu.addItem(kAboutId, "About", true, false);
    // Offered only where the manual is installed: a choice that opens nothing
    // would look broken.
    if (manualFile().existsAsFile())
        menu.addItem(kOpenManualId, "Open User Manual", true, false);
    menu.addItem(kPreferencesId, "Preferences", true, false);
    return menu;
}

void ZtPluginMenuBar::toolsMenuCallback(int id)
{
    if (id == kAboutId)
        doAbout();
    else if (id == kOpenManualId)
        doOpenManual();
    else if (id == kPreferencesId)
        doPrefs();
    // Runs after a dismissal as well, where no branch matched.
    toolsButton.setToggleState(false, juce::dontSendNotification);
}

void ZtPluginMenuBar::doAbout()
{
    LogInfo(kTag, "doAbout");
    if (processor != nullptr)
        AboutDialog::Launch(this, *processor);
}

juce::File ZtPluginMenuBar::manualFile() const
{
    // The empty File returned here fails existsAsFile, so a bar without processor or configuration
    // behaves as if no manual were installed.
    if (processor == nullptr || processor->getConfig() == nullptr)
        return {};
    return processor->getConfig()->getUserManualFile();
}

void ZtPluginMenuBar::doOpenManual()
{
    LogInfo(kTag, "doOpenManual");
    const juce::File manual = manualFile();
    // Tested again because the file may have gone between opening the menu and choosing. The
    // system opens it with the application registered for its type.
    if (manual != juce::File() && manual.existsAsFile())
        manual.startAsProcess();
}

void ZtPluginMenuBar::doPrefs()
{
    LogInfo(kTag, "doPrefs");
    if (processor == nullptr)
        return;
    // Alt held while choosing also offers the logging choice.
    const bool showLogging = juce::ModifierKeys::getCurrentModifiers().isAltDown();
    juce::Component::SafePointer<ZtPluginMenuBar> self(this);
    processor->showPreferences(showLogging, this, [self](bool confirmed) {
        if (confirmed && self != nullptr && self->editor != nullptr)
            self->editor->applyPreferences();
    });
}

// ---------------------------------------------------------------- name

void ZtPluginMenuBar::timerCallback()
{
    if (presetMgr == nullptr)
        return;
    // The banks update their names before the set name is read below, so that a change can show
    // within the same tick.
    for (int i = 0; i < presetMgr->GetNumBanks(); ++i)
        if (ZtPresetMgr* bank = presetMgr->GetBank(i))
            bank->UpdateCurName();
    // Decoded explicitly as UTF-8: JUCE's plain constructor from char pointers expects ASCII only.
    const juce::String name = juce::String::fromUTF8(presetMgr->GetCurSetName());
    // The comparison guards the log alone, which would otherwise gain ten lines a second; the
    // label is set on every tick.
    if (name != nameLabel.getText())
        LogInfo(kTag, "preset name changing from %s to %s", nameLabel.getText().toRawUTF8(), name.toRawUTF8());
    nameLabel.setText(name);
}
