// The strip of controls across the top of the editor: bypass, undo, copy of the
// active A/B set into the other, A and B, previous and next preset, the current
// preset's name, and the preset and tools menus. It drives the editor's preset
// manager and that manager's first bank.
//
// Message thread only. Menus, file choosers and dialogs are asynchronous (a
// plug-in must not run a modal loop inside the host's event handling): their
// callbacks run later and do nothing once the bar is gone.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "ImageStrip.h"
#include "ZtImageButton.h"
#include "ZtStaticText.h"

class BitmapFont;
class ZtEditor;
class ZtPluginPresetMgr;
class ZtPresetMgr;
class ZtProcessor;

// The preset menu button: the standard button press (down state, click fired at
// once because it triggers on mouse-down), so the menu opens on the press.
class ZtPresetMenuButton : public ZtImageButton
{
public:
    using ZtImageButton::ZtImageButton;
    void mouseDown(const juce::MouseEvent& e) override { juce::Button::mouseDown(e); }
};

class ZtPluginMenuBar : public juce::Component, public juce::Button::Listener, public juce::Timer
{
public:
    struct LayoutRow
    {
        const char* image;  // file in the editor image folder; null for the label
        int x;
        int y;
        int width;
        int height;
        int frames;
    };
    enum Row
    {
        kBypassRow = 0,
        kUndoRow,
        kCopyRow,
        kARow,
        kBRow,
        kPrevRow,
        kNameRow,
        kNextRow,
        kPresetRow,
        kToolsRow,
        kRowCount
    };
    static const LayoutRow MenuBarLayoutTable[kRowCount];

    // Preset menu ids: presets are 1 .. kSaveAsId - 1 (index + 1), the commands follow.
    static constexpr int kSaveAsId = 1000;
    static constexpr int kSaveId = 1001;
    static constexpr int kImportId = 1002;
    static constexpr int kExportId = 1003;
    static constexpr int kUserPresetManagerId = 1004;
    // Tools menu ids.
    static constexpr int kAboutId = 1;
    static constexpr int kOpenManualId = 4;
    static constexpr int kPreferencesId = 5;
    static constexpr int kNameRefreshMs = 100;

    ZtPluginMenuBar(ZtPluginPresetMgr* presetMgr, ZtEditor* editor, BitmapFont* font);
    ~ZtPluginMenuBar() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void timerCallback() override;

    // On exactly when "Enable" is 0; no click notification.
    void setBypassState(bool state);
    void centreNameLabelVertically();
    void centreNameLabelHorizontally();

    // The menus as they would be shown now, and what a choice does; the buttons
    // call them, tests walk them without showing anything. The preset menu first
    // re-reads the user preset file when another instance changed it.
    juce::PopupMenu createPresetMenu();
    void presetMenuCallback(int id);
    juce::PopupMenu createToolsMenu() const;
    void toolsMenuCallback(int id);
    // What the file choosers do with the chosen file. A failed import shows the
    // same alert as a failed save.
    void importFile(const juce::File& file);
    void exportFile(const juce::File& file);

    ZtImageButton& getButton(int row);
    ZtStaticText& getNameLabel() { return nameLabel; }
    // The file chooser while it is open (import or export), else null.
    juce::FileChooser* getFileChooser() const { return chooser.get(); }

private:
    ZtPresetMgr* firstBank() const;
    juce::File manualFile() const;
    void doBypassButton();
    void doUndoButton();
    void doCopyButton();
    void doBankAButton();
    void doBankBButton();
    void doLeftArrowButton();
    void doRightArrowButton();
    void doPresetButton();
    void doToolsButton();
    void runSaveAs();
    void runImport();
    void runExport();
    void doAbout();
    void doOpenManual();
    void doPrefs();

    const LayoutRow* layout;
    ZtPluginPresetMgr* presetMgr;  // not owned
    ZtEditor* editor;              // not owned
    ZtProcessor* processor;        // not owned
    ImageStrip bypassStrip, undoStrip, copyStrip, aStrip, bStrip, prevStrip, nextStrip, presetStrip, toolsStrip;
    BitmapFont* font;  // not owned
    ZtStaticText nameLabel;
    ZtImageButton bypassButton { {} }, undoButton { {} }, copyButton { {} }, aButton { {} }, bButton { {} },
        prevButton { {} }, nextButton { {} };
    ZtPresetMenuButton presetButton { {} };
    ZtImageButton toolsButton { {} };
    // Kept while the chooser is open: JUCE's asynchronous chooser lives only as
    // long as its object.
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtPluginMenuBar)
};
